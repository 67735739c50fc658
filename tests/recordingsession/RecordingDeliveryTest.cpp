#include "recordingsession/RecordingDelivery.h"
#include "moviewriter/FFmpegMovieWriter.h"
#include "recordingsession/RecordingMedia.h"

#include "diagnostics/TulvoLog.h"
#include "fakes/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tulvo {

using movie_probe::second;

namespace recording_delivery_test {

// A one-second recording of 160 × 120 with a picture and, when asked, both sound tracks.
bool writeRecording(const QString& path, bool withSound)
{
    FFmpegMovieWriter::Options options;
    options.frameQueueCapacity = 100'000;
    auto writer = FFmpegMovieWriter::create(path, 160, 120, 30, withSound, withSound, std::move(options));
    if (!writer) return false;
    for (int i = 0; i < 30; ++i) {
        (*writer)->appendVideo(movie_probe::frameAt(160, 120, i * second / 30, i));
        if (!withSound) continue;
        for (int k = 0; k < 4; ++k) {
            const std::int64_t at = i * second / 30 + k * (second / 120);
            (*writer)->appendSystemAudio(movie_probe::sineAt(at, 400));
            (*writer)->appendMicrophone(movie_probe::sineAt(at, 400));
        }
    }
    return (*writer)->finish().has_value();
}

// The "[Tulvo] " lines written while it lives.
class TulvoLines {
public:
    TulvoLines()
    {
        TulvoLog::setSink([this](const QString& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~TulvoLines() { TulvoLog::setSink({}); }
    TulvoLines(const TulvoLines&) = delete;
    TulvoLines& operator=(const TulvoLines&) = delete;

    bool contains(const QString& start) const
    {
        std::lock_guard lock(m_mutex);
        for (const QString& line : m_lines)
            if (line.startsWith(start)) return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_lines;
};

// The pipeline's real steps, each of which a test can make fail. A failing remux or export first
// leaves a partial file where it was asked to write, as a crashed writer would.
class ScriptedMedia final : public RecordingMedia {
public:
    std::expected<QString, RecordingError> mixIfNeeded(const QString& movie) override
    {
        ++mixes;
        if (failMix)
            return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, QStringLiteral("mix")});
        return real.mixIfNeeded(movie);
    }
    std::expected<QString, RecordingError> remuxToMP4(const QString& movie,
                                                      const QString& destination) override
    {
        if (failRemux)
            return std::unexpected(
                RecordingError{RecordingError::Kind::writerFailed, QStringLiteral("remux")});
        return real.remuxToMP4(movie, destination);
    }
    std::expected<void, GIFExporter::Failure>
    exportAnimatedImage(const QString& movie, const QString& destination,
                        const GIFExporter::Settings& settings, const GIFExporter::Progress& progress) override
    {
        if (failExport) {
            QFile partial(destination);
            if (partial.open(QIODevice::WriteOnly)) partial.write("GIF89a");
            return std::unexpected(GIFExporter::Failure{GIFExporter::ExportError::encodeFailed, {}});
        }
        return real.exportAnimatedImage(movie, destination, settings, progress);
    }

    PipelineRecordingMedia real;
    bool failMix = false;
    bool failRemux = false;
    bool failExport = false;
    int mixes = 0;
};

class RecordingDeliveryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        ASSERT_TRUE(saveFolder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temporary.path()));
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    QString recording(bool withSound = false, const QString& name = QStringLiteral("engine.mov"))
    {
        const QString path = temporary.filePath(name);
        EXPECT_TRUE(writeRecording(path, withSound));
        return path;
    }

    RecordingDeliveryJob job(const QString& movie, RecordingFormat format)
    {
        return RecordingDeliveryJob{
            .movie = movie,
            .format = format,
            .gifSettings = GIFExporter::Settings{.fps = 10, .maxWidthPixels = 80},
            .folder = CaptureSaveFolder([this] { return saveFolder.path(); }),
            .bookmark = std::nullopt,
            // Every name of one second, as two recordings finished together get.
            .fileName =
                [](const QString& extension) {
                    return QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.") + extension;
                },
            .progress = [this](double fraction) { lastProgress = fraction; },
        };
    }

    QStringList savedFiles() const
    {
        return QDir(saveFolder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir temporary;
    QTemporaryDir saveFolder;
    ScriptedMedia media;
    std::atomic<double> lastProgress = -1;
};

} // namespace recording_delivery_test

using namespace recording_delivery_test;
using Result = RecordingDeliveryOutcome::Result;

TEST_F(RecordingDeliveryFixture, MixesTheSoundAndRemuxesToAnMP4RemovingEveryTemporaryMovie)
{
    const QString movie = recording(/*withSound=*/true);

    const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(movie, RecordingFormat::mp4), media);

    ASSERT_EQ(outcome.result, Result::delivered);
    EXPECT_FALSE(outcome.mixFailed);
    EXPECT_EQ(outcome.file,
              QDir(saveFolder.path()).filePath(QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.mp4")));
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.mp4")});
    const auto probed = movie_probe::probe(outcome.file);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->ofType(AVMEDIA_TYPE_VIDEO).size(), 1u);
    EXPECT_EQ(probed->ofType(AVMEDIA_TYPE_AUDIO).size(), 1u) << "the two sound tracks are mixed into one";
    EXPECT_FALSE(QFile::exists(movie)) << "the engine's movie is removed";
    // The mixed temporary movie went too: only the engine's folder is left in the temporary place.
    EXPECT_TRUE(QDir(temporary.path()).entryList({QStringLiteral("*.mov")}, QDir::Files).isEmpty());
}

TEST_F(RecordingDeliveryFixture, TwoRecordingsOfTheSameSecondBothStay)
{
    for (const RecordingFormat format : {RecordingFormat::mp4, RecordingFormat::gif}) {
        SCOPED_TRACE(RecordingFormats::fileExtension(format).toStdString());
        const QString extension = RecordingFormats::fileExtension(format);
        const RecordingDeliveryOutcome first =
            RecordingDelivery::run(job(recording(false, QStringLiteral("a.mov")), format), media);
        const RecordingDeliveryOutcome second =
            RecordingDelivery::run(job(recording(false, QStringLiteral("b.mov")), format), media);
        ASSERT_EQ(first.result, Result::delivered);
        ASSERT_EQ(second.result, Result::delivered);
        EXPECT_EQ(QFileInfo(first.file).fileName(),
                  QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.") + extension);
        EXPECT_EQ(QFileInfo(second.file).fileName(),
                  QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09 2.") + extension);
        EXPECT_GT(QFileInfo(first.file).size(), 0);
        EXPECT_GT(QFileInfo(second.file).size(), 0);
    }
    EXPECT_EQ(savedFiles().size(), 4)
        << "no hidden partial file is left: " << savedFiles().join(u", ").toStdString();
}

TEST_F(RecordingDeliveryFixture, AGIFIsExportedAtTheRecordedWidthWithItsProgress)
{
    const QString movie = recording();

    const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(movie, RecordingFormat::gif), media);

    ASSERT_EQ(outcome.result, Result::delivered);
    EXPECT_EQ(media.mixes, 0) << "a GIF has no sound to mix";
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.gif")});
    QFile gif(outcome.file);
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    const QByteArray header = gif.read(10);
    EXPECT_TRUE(header.startsWith("GIF89a"));
    // The logical screen width, little-endian: the movie's 160 pixels scaled to the 80 asked for.
    EXPECT_EQ(quint8(header[6]) | (quint8(header[7]) << 8), 80);
    EXPECT_DOUBLE_EQ(lastProgress.load(), 1.0);
    EXPECT_FALSE(QFile::exists(movie));
}

TEST_F(RecordingDeliveryFixture, AFailedConversionLeavesNoPartialFileAndKeepsTheMovie)
{
    struct Case {
        const char* name;
        RecordingFormat format;
        Result result;
        const char* logLine;
    };
    for (const Case& c : {Case{"remux", RecordingFormat::mp4, Result::delivered,
                               "[Tulvo] MP4 remux failed, delivering .mov: remux"},
                          Case{"export", RecordingFormat::gif, Result::keptMovieAfterFailedGIF,
                               "[Tulvo] GIF export failed: "}}) {
        SCOPED_TRACE(c.name);
        for (const QString& file : savedFiles())
            QFile::remove(QDir(saveFolder.path()).filePath(file));
        media.failRemux = c.format == RecordingFormat::mp4;
        media.failExport = c.format == RecordingFormat::gif;
        const QString movie = recording();
        QFile original(movie);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        TulvoLines log;

        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(movie, c.format), media);

        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.mov")})
            << "only the kept movie, no partial output";
        QFile kept(outcome.file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes) << "the recording itself is kept whole";
        EXPECT_FALSE(QFile::exists(movie));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine)));
    }
}

TEST_F(RecordingDeliveryFixture, AFailedMixDeliversTheUnmixedMovieAndSaysSo)
{
    media.failMix = true;
    const QString movie = recording(/*withSound=*/true);
    const auto recorded = movie_probe::probe(movie);
    ASSERT_TRUE(recorded.has_value());
    TulvoLines log;

    const RecordingDeliveryOutcome outcome = RecordingDelivery::run(job(movie, RecordingFormat::mp4), media);

    ASSERT_EQ(outcome.result, Result::delivered);
    EXPECT_TRUE(outcome.mixFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("[Tulvo] recording audio mix failed, delivering unmixed: mix")));
    const auto probed = movie_probe::probe(outcome.file);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->ofType(AVMEDIA_TYPE_AUDIO).size(), recorded->ofType(AVMEDIA_TYPE_AUDIO).size())
        << "the sound is kept as it was recorded";
    EXPECT_FALSE(probed->ofType(AVMEDIA_TYPE_AUDIO).empty());
}

TEST_F(RecordingDeliveryFixture, WithoutAUsableFolderNothingIsSavedAndTheMovieStays)
{
    const QString movie = recording();
    // A file where the folder should be: neither it nor (here) a default can be made.
    QFile blocker(saveFolder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const RecordingFormat format : {RecordingFormat::mp4, RecordingFormat::gif}) {
        RecordingDeliveryJob unusable = job(movie, format);
        unusable.folder =
            CaptureSaveFolder([this] { return saveFolder.filePath(QStringLiteral("blocked/inside")); });

        const RecordingDeliveryOutcome outcome = RecordingDelivery::run(unusable, media);

        EXPECT_EQ(outcome.result, Result::failed);
        EXPECT_TRUE(QFile::exists(movie));
    }
}

TEST_F(RecordingDeliveryFixture, MovingAcrossFileSystemsCopiesWithoutReplacing)
{
    // /dev/shm is a tmpfs of its own on Linux, so a rename to the save folder cannot work there.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tulvo-delivery-XXXXXX"));
    if (!elsewhere.isValid()) GTEST_SKIP() << "no /dev/shm";
    const QString from = elsewhere.filePath(QStringLiteral("movie.mov"));
    QFile source(from);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("movie");
    source.close();
    const QString destination = saveFolder.filePath(QStringLiteral("kept.mov"));
    QFile taken(destination);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("older");
    taken.close();

    const auto moved = RecordingDelivery::moveWithoutReplacing(from, destination);

    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, saveFolder.filePath(QStringLiteral("kept 2.mov")));
    EXPECT_FALSE(QFile::exists(from));
    QFile older(destination);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    EXPECT_EQ(savedFiles(), (QStringList{QStringLiteral("kept 2.mov"), QStringLiteral("kept.mov")}));
}

} // namespace tulvo
