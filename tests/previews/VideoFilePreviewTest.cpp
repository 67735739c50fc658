#include "previews/VideoFilePreview.h"

#include "fakes/GIFBuilder.h"
#include "fakes/TestMedia.h"
#include "panel/ClipImages.h"
#include "previews/MediaPreviewFixture.h"
#include "ui/InterfaceSettings.h"
#include "ui/MediaPlayback.h"
#include "ui/PlaybackTransportBar.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace video_file_preview_test {

using media_preview_testing::MediaPreviewFixture;

// ---- Geometry ----

struct FitCase {
    QSizeF content;
    QRectF bounds;
    QRectF expected;
};

class MediaPreviewFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MediaPreviewFit, ScalesDownOnlyAndCentres)
{
    EXPECT_EQ(MediaPreviewGeometry::fittedDown(GetParam().content, GetParam().bounds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaPreviewFit,
                         ::testing::Values(
                             // Smaller than the bounds: its own size, centred.
                             FitCase{{40, 20}, {0, 0, 200, 100}, {80, 40, 40, 20}},
                             // Wider: scaled to the width.
                             FitCase{{400, 100}, {0, 0, 200, 100}, {0, 25, 200, 50}},
                             // Taller: scaled to the height, offset bounds kept.
                             FitCase{{100, 400}, {10, 10, 200, 100}, {97.5, 10, 25, 100}},
                             FitCase{{0, 10}, {0, 0, 200, 100}, {}}, FitCase{{10, 10}, {0, 0, 0, 100}, {}}));

TEST(MediaPreviewClick, TheReservedBandAtTheBottomDoesNotToggle)
{
    struct Case {
        double y;
        double reserved;
        bool toggles;
    };
    for (const Case& c : {Case{10, 0, true}, Case{299, 0, true}, Case{255, 44, true}, Case{256, 44, false},
                          Case{299, 44, false}}) {
        EXPECT_EQ(MediaPreviewGeometry::clickTogglesPlayback(c.y, 300, c.reserved), c.toggles)
            << c.y << " " << c.reserved;
    }
}

// ---- Video ----

class VideoPreview : public MediaPreviewFixture {
protected:
    void TearDown() override { view.reset(); }

    VideoFilePreview& make(const QString& path = QStringLiteral("/tmp/tulvo-test/clip.mp4"))
    {
        view = std::make_unique<VideoFilePreview>(services);
        view->resize(480, 320);
        view->update(VideoFilePreviewInput{path});
        view->show();
        return *view;
    }

    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(view.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view.get(), &leave);
        }
    }

    // A click on the picture at `y` from the preview's top.
    void clickPicture(int y)
    {
        QTest::mouseClick(view->childAt(240, y), Qt::LeftButton, {}, QPoint(100, y - 12));
    }

    std::unique_ptr<VideoFilePreview> view;
};

TEST_F(VideoPreview, StartsPausedLoopingAndTakesThePlayersPictures)
{
    VideoFilePreview& preview = make();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(lastPlayer().calls.contains(QStringLiteral("load file:///tmp/tulvo-test/clip.mp4 loops")));
    EXPECT_TRUE(lastPlayer().frameReceiver);
    EXPECT_TRUE(preview.receivesFrames());
    EXPECT_FALSE(lastPlayer().running);
    EXPECT_TRUE(preview.showsPausedGlyph());
    ASSERT_NE(preview.transportBar(), nullptr);
    EXPECT_NE(preview.transportBar()->muteButton(), nullptr);
    EXPECT_FALSE(lastPlayer().reportsEnd()) << "a looping video never ends";
}

TEST_F(VideoPreview, TheMuteChoiceCarriesOverToTheNextVideo)
{
    // Nothing stored: muted.
    VideoFilePreview& first = make();
    EXPECT_TRUE(first.playback()->isMuted());
    EXPECT_TRUE(lastPlayer().muted);

    hover(true);
    QTest::mouseClick(first.transportBar()->muteButton(), Qt::LeftButton);
    EXPECT_FALSE(first.playback()->isMuted());
    EXPECT_FALSE(VideoPreviewMutePreference::isMuted(settings.service->current<InterfaceSettings>()));

    VideoFilePreview& second = make(QStringLiteral("/tmp/tulvo-test/other.mp4"));
    EXPECT_FALSE(second.playback()->isMuted());
    EXPECT_FALSE(lastPlayer().muted);

    hover(true);
    QTest::mouseClick(second.transportBar()->muteButton(), Qt::LeftButton);
    EXPECT_TRUE(VideoPreviewMutePreference::isMuted(settings.service->current<InterfaceSettings>()));
    make();
    EXPECT_TRUE(lastPlayer().muted);
}

TEST_F(VideoPreview, AClickOnThePicturePlaysAndPauses)
{
    VideoFilePreview& preview = make();
    clickPicture(100);
    EXPECT_TRUE(lastPlayer().running);
    EXPECT_FALSE(preview.showsPausedGlyph());
    clickPicture(100);
    EXPECT_FALSE(lastPlayer().running);
    EXPECT_TRUE(preview.showsPausedGlyph());

    // Without the pointer over the preview nothing is reserved: the bottom of the picture toggles too.
    clickPicture(320 - 12 - 5);
    EXPECT_TRUE(lastPlayer().running);
}

TEST_F(VideoPreview, WhileHoveringTheBarFadesInAndTakesTheBottomBand)
{
    VideoFilePreview& preview = make();
    EXPECT_EQ(preview.barOpacity(), 0.0);
    EXPECT_TRUE(preview.transportBar()->testAttribute(Qt::WA_TransparentForMouseEvents));

    hover(true);
    EXPECT_TRUE(preview.isHovering());
    EXPECT_FALSE(preview.transportBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.barOpacity() == 1.0; }, 2000));

    // A click in the bottom 44 points beside the bar leaves playback alone.
    const int bottom = 320 - VideoFilePreview::kPadding;
    QTest::mouseClick(view->childAt(20, bottom - 10), Qt::LeftButton, {}, QPoint(8, bottom - 10 - 12));
    EXPECT_FALSE(lastPlayer().running);
    // The bar's own button works.
    QTest::mouseClick(preview.transportBar()->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(lastPlayer().running);
    // Above the band the picture toggles.
    clickPicture(bottom - 60);
    EXPECT_FALSE(lastPlayer().running);

    hover(false);
    EXPECT_TRUE(preview.transportBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.barOpacity() == 0.0; }, 2000));
}

TEST_F(VideoPreview, HidingPausesAndDetachesAndShowingAgainStartsAtTheBeginning)
{
    VideoFilePreview& preview = make();
    clickPicture(100);
    lastPlayer().length = 8;
    lastPlayer().tick(3);
    preview.hide();
    EXPECT_FALSE(lastPlayer().running);
    EXPECT_FALSE(lastPlayer().frameReceiver);
    EXPECT_FALSE(preview.receivesFrames());

    preview.show();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_TRUE(wasDestroyed(0));
    EXPECT_EQ(preview.playback()->progress(), 0);
    EXPECT_TRUE(preview.showsPausedGlyph());
    EXPECT_TRUE(lastPlayer().frameReceiver);
    EXPECT_TRUE(preview.receivesFrames());
}

// A one-second video of one colour, made with the ffmpeg command.
QString solidVideo(const QTemporaryDir& folder, const char* colour)
{
    const QString path = folder.filePath(QStringLiteral("%1.mp4").arg(QLatin1String(colour)));
    EXPECT_TRUE(test_media::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=%1:size=160x120:rate=10").arg(QLatin1String(colour)), QStringLiteral("-t"),
         QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), path}))
        << "the ffmpeg command makes the test video";
    return path;
}

bool isReddish(const QColor& colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

TEST_F(VideoPreview, APausedVideoShowsItsFirstFrameUnderTheGlyph)
{
    VideoFilePreview& preview = make(solidVideo(folder, "red"));
    settle();
    ASSERT_TRUE(preview.showsPausedGlyph());
    EXPECT_FALSE(preview.shownPicture().isNull());
    // The player has given no frame: what shows around the glyph is the file's first frame.
    const QImage shown = view->grab().toImage();
    for (const QPoint point : {QPoint(60, 40), QPoint(420, 280), QPoint(240, 60)})
        EXPECT_TRUE(isReddish(shown.pixelColor(point))) << point.x() << "," << point.y();

    // Shown again, the same file keeps its picture without decoding it again.
    preview.hide();
    preview.show();
    EXPECT_FALSE(executor->runNext()) << "no second decoding";
    EXPECT_TRUE(isReddish(preview.shownPicture().pixelColor(10, 10)));
}

TEST_F(VideoPreview, TheFirstFrameGivesWayToThePlayersAndBelongsToItsOwnFile)
{
    const QString red = solidVideo(folder, "red");
    const QString broken = write(QStringLiteral("broken.mp4"), QByteArray("not a video at all"));
    VideoFilePreview& preview = make(red);
    // Another file before the first decoding answers: its late answer is not shown for the other.
    preview.update(VideoFilePreviewInput{broken});
    settle();
    EXPECT_TRUE(preview.shownPicture().isNull()) << "a file that does not decode shows no picture";
    EXPECT_TRUE(preview.showsPausedGlyph());

    preview.update(VideoFilePreviewInput{red});
    settle();
    ASSERT_TRUE(isReddish(preview.shownPicture().pixelColor(10, 10)));

    // Once the player gives frames, they are what shows.
    ASSERT_TRUE(lastPlayer().frameReceiver);
    QImage frame(16, 16, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    lastPlayer().frameReceiver(frame);
    const QColor shown = preview.shownPicture().pixelColor(8, 8);
    EXPECT_GT(shown.blue(), 200);
    EXPECT_LT(shown.red(), 60);
}

// ---- Animated images ----

class AnimatedImagePreview : public MediaPreviewFixture {
protected:
    void TearDown() override { view.reset(); }

    AnimatedGIFPreview& make()
    {
        view = std::make_unique<AnimatedGIFPreview>(services);
        view->resize(200, 160);
        view->show();
        return *view;
    }

    std::unique_ptr<AnimatedGIFPreview> view;
};

TEST_F(AnimatedImagePreview, DecodesOffTheMainThreadAnimatesAndKeepsRunningForTheSameBytes)
{
    const QByteArray small = gif_builder::animatedGIF(40, 30, 5, 4);
    AnimatedGIFPreview& preview = make();
    preview.update(AnimatedGIFPreviewInput{small});
    // Nothing was decoded on this thread: the decode waits on the executor.
    EXPECT_EQ(preview.frameCount(), 0);
    EXPECT_EQ(executor->pending(), 1u);
    settle();
    EXPECT_EQ(preview.frameCount(), 5);
    EXPECT_TRUE(preview.isAnimating());
    EXPECT_EQ(preview.currentFrameDelayMs(), 40);
    // A small image keeps its size, centred.
    EXPECT_EQ(preview.frameRect(), QRectF(80, 65, 40, 30));
    // Frames follow each other on their delays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.currentFrameIndex() > 0; }, 5000));

    // Equal bytes in another buffer: the same animation goes on, nothing is decoded again.
    preview.update(AnimatedGIFPreviewInput{QByteArray(small.constData(), small.size())});
    EXPECT_EQ(executor->pending(), 0u);
    EXPECT_EQ(preview.frameCount(), 5);

    // Hidden, it stops stepping; shown again, it goes on.
    preview.hide();
    EXPECT_FALSE(preview.isAnimating());
    preview.show();
    EXPECT_TRUE(preview.isAnimating());

    // New bytes replace it; a large image is scaled down to fit.
    preview.update(AnimatedGIFPreviewInput{gif_builder::animatedGIF(400, 200, 3)});
    EXPECT_EQ(preview.frameCount(), 0);
    settle();
    EXPECT_EQ(preview.frameCount(), 3);
    EXPECT_EQ(preview.frameRect(), QRectF(0, 30, 200, 100));
}

TEST_F(AnimatedImagePreview, AnHourOfFramesOnALargeCanvasKeepsABoundedSetOfSmallFrames)
{
    // 10,000 frames on a 1000 x 1000 canvas, no delay given.
    AnimatedGIFPreview& preview = make();
    preview.update(AnimatedGIFPreviewInput{gif_builder::animatedGIF(1000, 1000, 10'000, 0)});
    settle();
    const AnimationDecodeLimits limits;
    ASSERT_GT(preview.frameCount(), 1);
    EXPECT_LE(preview.frameCount(), limits.maxFrames);
    EXPECT_LE(std::int64_t(preview.frameCount()) * limits.maxPixel * limits.maxPixel * 4,
              limits.maxFramesBytes);
    EXPECT_EQ(preview.currentFrameDelayMs(), AnimatedGIFPreview::kDefaultFrameDelayMs);
    // Laid out as large as the animation, fitted to the view.
    EXPECT_EQ(preview.frameRect(), QRectF(20, 0, 160, 160));
}

TEST_F(AnimatedImagePreview, DataThatDoesNotDecodeOrIsTooLargeLeavesItEmpty)
{
    AnimatedGIFPreview& preview = make();
    preview.update(AnimatedGIFPreviewInput{QByteArray("GIF89a but nothing after")});
    settle();
    EXPECT_EQ(preview.frameCount(), 0);
    EXPECT_FALSE(preview.isAnimating());
    EXPECT_TRUE(preview.frameRect().isEmpty());

    // A canvas larger than the decoder takes.
    preview.update(AnimatedGIFPreviewInput{gif_builder::animatedGIF(60000, 60000, 3)});
    settle();
    EXPECT_EQ(preview.frameCount(), 0);

    QByteArray huge = gif_builder::animatedGIF(40, 30, 3);
    huge.resize(ClipImages::animatedImageMaxBytes + 1);
    preview.update(AnimatedGIFPreviewInput{huge});
    EXPECT_EQ(executor->pending(), 0u);
    EXPECT_EQ(preview.frameCount(), 0);

    preview.update(AnimatedGIFPreviewInput{});
    EXPECT_EQ(executor->pending(), 0u);
    EXPECT_EQ(preview.frameCount(), 0);
}

} // namespace video_file_preview_test
} // namespace tulvo
