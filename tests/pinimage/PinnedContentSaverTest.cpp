#include "pinimage/PinnedContentSaver.h"

#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/TestFiles.h"
#include "pin/PinnedContentPayload.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo::pinned_content_saver_testing {

using Kind = PinnedContentSaver::Outcome::Kind;
const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);

QImage sample()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setPixelColor(0, 0, Qt::red);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PinnedImagePayload payloadOf(const QImage& image, const QByteArray& data, const QString& type)
{
    PinnedImagePayload payload;
    payload.image = image;
    payload.data = data;
    payload.pasteboardType = type;
    return payload;
}

class PinnedContentSaverTest : public ::testing::Test {
protected:
    ~PinnedContentSaverTest() override
    {
        saver.reset();
        videoSaver.reset();
        clock->close();
    }

    std::function<void(const PinnedContentSaver::Outcome&)> record()
    {
        return [this](const PinnedContentSaver::Outcome& outcome) { outcomes.push_back(outcome); };
    }

    void finishWork()
    {
        executor.runAll();
        mainQueue->runPending();
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    FakeAnnotationSaveDialog dialog;
    std::unique_ptr<AnnotationFileSaver> saver =
        std::make_unique<AnnotationFileSaver>(AnnotationFileSaver::Deps{
            dialog, clock, executor, mainQueue, QStringLiteral("Tulvo"), folder.path()});
    std::vector<PinnedContentSaver::Outcome> outcomes;

    // The video dialog answers with `videoAnswer` and keeps what it was asked.
    struct VideoDialog final : PinnedVideoSaveDialog {
        void askForVideoPath(const QString& suggestedPath, const QString& extension,
                             std::function<void(std::optional<QString>)> done) override
        {
            asked.emplace_back(suggestedPath, extension);
            done(answer);
        }
        std::optional<QString> answer;
        std::vector<std::pair<QString, QString>> asked;
    } videoDialog;
    std::unique_ptr<PinnedVideoSaver> videoSaver =
        std::make_unique<PinnedVideoSaver>(PinnedVideoSaver::Deps{videoDialog, executor, mainQueue});
};

TEST_F(PinnedContentSaverTest, APNGPinIsSavedByteForByte)
{
    // Bytes a re-encode would change: the stored ones are what the user gets.
    const QByteArray png = encoded(sample(), "png") + QByteArray("trailing bytes of the producer");
    const PinnedImagePayload payload = payloadOf(sample(), png, QStringLiteral("public.png"));
    dialog.answer = folder.filePath(QStringLiteral("pin.png"));

    PinnedContentSaver::savePNG(payload, *saver, record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::saved);
    EXPECT_EQ(contents(*dialog.answer), png);
}

TEST_F(PinnedContentSaverTest, JPEGAndTIFFPinsAreSavedAsRealPNG)
{
    for (const auto& [format, type] : {std::pair{"jpeg", "public.jpeg"}, std::pair{"tiff", "public.tiff"}}) {
        SCOPED_TRACE(format);
        outcomes.clear();
        const QByteArray stored = encoded(sample(), format);
        // Without a decoded image too: the stored bytes are decoded first.
        for (const QImage& image : {sample(), QImage()}) {
            const PinnedImagePayload payload = payloadOf(image, stored, QString::fromLatin1(type));
            dialog.answer = folder.filePath(QStringLiteral("%1.png").arg(QLatin1StringView(format)));
            PinnedContentSaver::savePNG(payload, *saver, record());
            finishWork();
            const QByteArray written = contents(*dialog.answer);
            EXPECT_TRUE(written.startsWith(kPNGSignature));
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(written, "png"));
            EXPECT_EQ(decoded.size(), sample().size());
        }
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].kind, Kind::saved);
        EXPECT_EQ(outcomes[1].kind, Kind::saved);
    }
}

TEST_F(PinnedContentSaverTest, BytesThatCannotBecomePNGAreNeverWrittenUnderAPNGName)
{
    const PinnedImagePayload payload =
        payloadOf({}, QByteArray("not an image at all"), QStringLiteral("public.heic"));
    dialog.answer = folder.filePath(QStringLiteral("pin.png"));

    PinnedContentSaver::savePNG(payload, *saver, record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::failed);
    EXPECT_FALSE(outcomes[0].error.isEmpty());
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_FALSE(QFileInfo::exists(*dialog.answer));
}

TEST_F(PinnedContentSaverTest, AFailedImageWriteIsReportedAndLeavesWhatStoodThere)
{
    // A folder of the user's under the chosen name: the write cannot take its place.
    const QString path = folder.filePath(QStringLiteral("pin.png"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pin.png")));
    writeFile(folder.filePath(QStringLiteral("pin.png/kept")), "kept");
    dialog.answer = path;

    PinnedContentSaver::savePNG(payloadOf(sample(), encoded(sample(), "png"), QStringLiteral("public.png")),
                                *saver, record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::failed);
    EXPECT_FALSE(outcomes[0].error.isEmpty());
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("pin.png/kept"))), "kept");
}

TEST_F(PinnedContentSaverTest, AMovieIsOfferedUnderItsOwnNameAndCopiedOverAnOlderFile)
{
    const QString movie = folder.filePath(QStringLiteral("clip.mov"));
    writeFile(movie, "movie bytes");
    const QString destination = folder.filePath(QStringLiteral("copy.mov"));
    writeFile(destination, "an older and longer file");
    ASSERT_EQ(::chmod(QFile::encodeName(destination).constData(), 0640), 0);
    videoDialog.answer = destination;

    videoSaver->saveVideo(movie, record());
    finishWork();

    ASSERT_EQ(videoDialog.asked.size(), 1u);
    EXPECT_EQ(videoDialog.asked[0].first, movie);
    EXPECT_EQ(videoDialog.asked[0].second, QStringLiteral("mov"));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::saved);
    EXPECT_EQ(contents(destination), "movie bytes");
    EXPECT_EQ(contents(movie), "movie bytes");
    EXPECT_EQ(QFileInfo(destination).permissions() & QFile::ReadGroup, QFile::ReadGroup);
    EXPECT_EQ(QFileInfo(destination).permissions() & QFile::ReadOther, QFileDevice::Permissions());
}

TEST_F(PinnedContentSaverTest, AFailedMovieCopyIsReportedAndKeepsTheOldFile)
{
    const QString destination = folder.filePath(QStringLiteral("copy.mov"));
    writeFile(destination, "the user's file");
    videoDialog.answer = destination;

    // The movie is gone by the time it is saved.
    videoSaver->saveVideo(folder.filePath(QStringLiteral("missing.mov")), record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::failed);
    EXPECT_EQ(contents(destination), "the user's file");
    // No hidden half copy is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PinnedContentSaverTest, ACancelledMovieSaveCopiesNothing)
{
    const QString movie = folder.filePath(QStringLiteral("clip.mp4"));
    writeFile(movie, "movie bytes");

    videoSaver->saveVideo(movie, record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::cancelled);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PinnedContentSaverTest, ALinkPlantedAtTheDestinationIsReplacedNotWrittenThrough)
{
    const QString victim = folder.filePath(QStringLiteral("victim"));
    writeFile(victim, "someone else's file");
    const QString movie = folder.filePath(QStringLiteral("clip.mov"));
    writeFile(movie, "movie bytes");

    for (const QString& destination : {folder.filePath(QStringLiteral("movie-link.mov")),
                                       folder.filePath(QStringLiteral("image-link.png"))}) {
        ASSERT_TRUE(QFile::link(victim, destination));
    }
    videoDialog.answer = folder.filePath(QStringLiteral("movie-link.mov"));
    videoSaver->saveVideo(movie, record());
    dialog.answer = folder.filePath(QStringLiteral("image-link.png"));
    PinnedContentSaver::savePNG(payloadOf(sample(), encoded(sample(), "png"), QStringLiteral("public.png")),
                                *saver, record());
    finishWork();

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].kind, Kind::saved);
    EXPECT_EQ(outcomes[1].kind, Kind::saved);
    EXPECT_EQ(contents(victim), "someone else's file");
    EXPECT_FALSE(QFileInfo(*videoDialog.answer).isSymLink());
    EXPECT_EQ(contents(*videoDialog.answer), "movie bytes");
    EXPECT_FALSE(QFileInfo(*dialog.answer).isSymLink());
}

TEST(PinnedImageConversionTest, TurnsAreClockwiseAndMirrorsActOnTheTurnedImage)
{
    // One row: red, green, blue.
    QImage row(3, 1, QImage::Format_RGB32);
    row.setPixelColor(0, 0, Qt::red);
    row.setPixelColor(1, 0, Qt::green);
    row.setPixelColor(2, 0, Qt::blue);

    for (int turns : {0, 4, -4})
        EXPECT_EQ(PinnedImageConversion::transformed(row, turns, false, false).cacheKey(), row.cacheKey());

    // A clockwise turn puts the left end on top.
    const QImage turned = PinnedImageConversion::transformed(row, 1, false, false);
    ASSERT_EQ(turned.size(), QSize(1, 3));
    EXPECT_EQ(turned.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(turned.pixelColor(0, 2), QColor(Qt::blue));
    EXPECT_EQ(PinnedImageConversion::transformed(row, -1, false, false).pixelColor(0, 0), QColor(Qt::blue));
    // Mirrored top to bottom after turning: the blue end is on top.
    EXPECT_EQ(PinnedImageConversion::transformed(row, 1, false, true).pixelColor(0, 0), QColor(Qt::blue));

    QImage grid(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grid.setPixel(x, y, qRgb(x * 80, y * 120, 7));
    EXPECT_EQ(PinnedImageConversion::transformed(grid, 0, true, true),
              PinnedImageConversion::transformed(grid, 2, false, false));
}

} // namespace tulvo::pinned_content_saver_testing
