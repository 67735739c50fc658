#include "recordingsession/RecordingDelivery.h"
#include "moviewriter/FFmpegMovieWriter.h"
#include "recordingsession/RecordingMedia.h"
#include "storage/FileBookmarkStore.h"

#include "fakes/MovieProbe.h"
#include "fakes/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

namespace recording_delivery_fallback_test {

using movie_probe::second;
using Result = RecordingDeliveryOutcome::Result;
using testing::SmallFileSystem;

// A one-second recording of 160 × 120 without sound.
bool writeRecording(const QString& path)
{
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    auto writer = FFmpegMovieWriter::create(path, 160, 120, 30, false, false, std::move(options));
    if (!writer) return false;
    for (int i = 0; i < 30; ++i) (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * second / 30, i));
    return (*writer)->finish().has_value();
}

// How the chosen folder refuses the recording.
enum class Refusal { readOnly, full };

void refuse(const SmallFileSystem& folder, Refusal refusal)
{
    if (refusal == Refusal::readOnly)
        ASSERT_TRUE(folder.makeReadOnly());
    else
        folder.fill();
}

class RecordingDeliveryFallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SmallFileSystem(64).mounted()) GTEST_SKIP() << "no right to mount a small file system";
        ASSERT_TRUE(working.isValid());
        movie = working.filePath(QStringLiteral("engine.mov"));
        ASSERT_TRUE(writeRecording(movie));
    }

    // A job whose chosen folder is `chosen` and whose default folder is `defaults`.
    RecordingDeliveryJob job(RecordingFormat format, const SmallFileSystem& chosen,
                             const SmallFileSystem& defaults) const
    {
        return RecordingDeliveryJob{
            .movie = movie,
            .format = format,
            .gifSettings = GIFExporter::Settings{.fps = 10, .maxWidthPixels = 80},
            .folder = CaptureSaveFolder([path = defaults.path()] { return path; }),
            .bookmark = LinuxFileBookmarks().makeBookmark(QUrl::fromLocalFile(chosen.path())),
            .fileName =
                [](const QString& extension) {
                    return QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.") + extension;
                },
            .progress = {},
        };
    }

    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir working;
    QString movie;
    PipelineRecordingMedia media;
};

struct FallbackCase {
    const char* name;
    Refusal refusal;
    RecordingFormat format;
    const char* extension;
};

TEST_F(RecordingDeliveryFallbackTest, ARefusingSaveFolderHandsTheRecordingToTheDefaultFolder)
{
    const FallbackCase cases[] = {
        {"read-only, MP4", Refusal::readOnly, RecordingFormat::mp4, "mp4"},
        {"full, MP4", Refusal::full, RecordingFormat::mp4, "mp4"},
        {"read-only, GIF", Refusal::readOnly, RecordingFormat::gif, "gif"},
        {"full, GIF", Refusal::full, RecordingFormat::gif, "gif"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for the recording, until it is filled.
        SmallFileSystem folder(256);
        SmallFileSystem defaults(1024);
        ASSERT_TRUE(folder.mounted() && defaults.mounted());
        if (!QFile::exists(movie)) {
            ASSERT_TRUE(writeRecording(movie));
        }
        refuse(folder, c.refusal);

        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(c.format, folder, defaults), media);

        ASSERT_EQ(outcome.result, Result::delivered);
        const QString expected = QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.") + c.extension;
        EXPECT_EQ(outcome.file, QDir(defaults.path()).filePath(expected));
        EXPECT_EQ(files(defaults.path()), QStringList{expected}) << "nothing partial beside it";
        EXPECT_FALSE(files(folder.path()).contains(expected));
        EXPECT_FALSE(QFile::exists(movie)) << "the working movie went with the delivery";
        const auto probed = movie_probe::probe(outcome.file);
        EXPECT_TRUE(probed.has_value()) << "the delivered file plays";
    }
}

TEST_F(RecordingDeliveryFallbackTest, WhenNoFolderTakesItTheMovieStaysInTheWorkingFolderAndIsNamed)
{
    for (const RecordingFormat format : {RecordingFormat::mp4, RecordingFormat::gif}) {
        SCOPED_TRACE(RecordingFormats::fileExtension(format).toStdString());
        SmallFileSystem folder(256);
        SmallFileSystem defaults(256);
        ASSERT_TRUE(folder.mounted() && defaults.mounted());
        refuse(folder, Refusal::readOnly);
        refuse(defaults, Refusal::full);

        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(format, folder, defaults), media);

        EXPECT_EQ(outcome.result, Result::failed);
        EXPECT_EQ(outcome.file, movie);
        EXPECT_TRUE(movie_probe::probe(movie).has_value()) << "kept whole where it was";
        EXPECT_EQ(files(defaults.path()), QStringList{QStringLiteral(".filler")}) << "nothing partial left";
    }
}

} // namespace recording_delivery_fallback_test

} // namespace tulvo
