#include "recordingsession/RecordingCameraRenderer.h"

#include "diagnostics/ScreenshotDiagnostics.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {
namespace recording_camera_renderer_test {

using Parameters = RecordingCameraRenderer::Parameters;

// A 1280×720 camera picture, black but for its bottom-right 360×360 square: green on the left half of
// it, yellow on the right.
QImage cameraPicture()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(920, 360, 180, 360, Qt::green);
    painter.fillRect(1100, 360, 180, 360, Qt::yellow);
    return image;
}

QImage gray(int value, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(value, value, value));
    return image;
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

TEST(RecordingCameraRendererPicture, CropsScalesMirrorsAndShapes)
{
    // Zoom 2 and pan (1, -1): the crop is the bottom-right square of the picture.
    Parameters parameters{.targetPixelSize = {100, 100},
                          .aspect = 1,
                          .zoom = 2,
                          .pan = {1, -1},
                          .mirrored = false,
                          .shape = RecordingCameraShape::square};
    const std::optional<QImage> plain = RecordingCameraRenderer::render(cameraPicture(), parameters);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), QSize(100, 100));
    EXPECT_EQ(pixel(*plain, 25, 50), QColor(Qt::green));
    EXPECT_EQ(pixel(*plain, 75, 50), QColor(Qt::yellow));
    // A square's corners are rounded a little: the very corner is clear, just inside it is not.
    EXPECT_EQ(pixel(*plain, 0, 0).alpha(), 0);
    EXPECT_EQ(pixel(*plain, 10, 10).alpha(), 255);

    parameters.mirrored = true;
    const std::optional<QImage> mirrored = RecordingCameraRenderer::render(cameraPicture(), parameters);
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(pixel(*mirrored, 25, 50), QColor(Qt::yellow));
    EXPECT_EQ(pixel(*mirrored, 75, 50), QColor(Qt::green));

    // A circle is clear outside it.
    parameters.shape = RecordingCameraShape::circle;
    const std::optional<QImage> circle = RecordingCameraRenderer::render(cameraPicture(), parameters);
    ASSERT_TRUE(circle);
    EXPECT_EQ(pixel(*circle, 12, 12).alpha(), 0);
    EXPECT_EQ(pixel(*circle, 88, 88).alpha(), 0);
    EXPECT_EQ(pixel(*circle, 50, 3).alpha(), 255);
    EXPECT_EQ(pixel(*circle, 75, 50), QColor(Qt::green));

    // Zoom 1, centred, wide: the whole picture, scaled, black with the square at the bottom right.
    const std::optional<QImage> wide =
        RecordingCameraRenderer::render(cameraPicture(), {.targetPixelSize = {160, 90},
                                                          .aspect = 0.5625,
                                                          .mirrored = false,
                                                          .shape = RecordingCameraShape::wide});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), QSize(160, 90));
    EXPECT_EQ(pixel(*wide, 40, 40), QColor(Qt::black));
    EXPECT_EQ(pixel(*wide, 130, 70), QColor(Qt::green));
    EXPECT_EQ(pixel(*wide, 150, 70), QColor(Qt::yellow));
}

TEST(RecordingCameraRendererPicture, NothingFromAnEmptyCrop)
{
    EXPECT_FALSE(RecordingCameraRenderer::render(cameraPicture(), {.aspect = 0}));
    EXPECT_FALSE(RecordingCameraRenderer::render(QImage(), {}));
    EXPECT_FALSE(RecordingCameraRenderer::render(gray(128, QSize(1, 1)), {}));
    // A background effect has no person mask to use here: the plain picture shows.
    const Parameters plain{.targetPixelSize = {64, 64}, .shape = RecordingCameraShape::square};
    Parameters removed = plain;
    removed.background = RecordingCameraBackground::remove;
    EXPECT_EQ(RecordingCameraRenderer::render(cameraPicture(), removed),
              RecordingCameraRenderer::render(cameraPicture(), plain));
}

TEST(RecordingCameraRendererPicture, MeanLuminance)
{
    EXPECT_EQ(RecordingCameraRenderer::meanLuminance(QImage()), std::nullopt);
    EXPECT_NEAR(*RecordingCameraRenderer::meanLuminance(gray(51, QSize(640, 480))), 0.2, 1e-3);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    EXPECT_NEAR(*RecordingCameraRenderer::meanLuminance(red), 0.299, 1e-6);
}

// A renderer whose queue runs at once on the test's thread, with a manual clock and main queue.
class RecordingCameraRendererTest : public ::testing::Test {
protected:
    RecordingCameraRendererTest()
    {
        executor.setRunsAtOnce(true);
        renderer = std::make_unique<RecordingCameraRenderer>(
            RecordingCameraRenderer::Deps{executor, mainQueue, clock, diagnostics});
        renderer->onFrame = [this](const QImage& image) { shown.push_back(image); };
        renderer->update({.targetPixelSize = {40, 40}, .shape = RecordingCameraShape::square});
    }

    // A picture arrives `after` seconds after the previous one; what the main queue shows then.
    void arrive(const QImage& frame, double after = 0.05)
    {
        clock->advance(after);
        renderer->frameArrived(frame);
        mainQueue->runPending();
    }

    double shownLuminance() const { return *RecordingCameraRenderer::meanLuminance(shown.back()); }

    QTemporaryDir logFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    QStringList logged;
    ScreenshotDiagnostics diagnostics{logFolder.path(), clock, [this](const QByteArray& bytes) {
                                          logged << QString::fromUtf8(bytes).trimmed();
                                      }};
    std::unique_ptr<RecordingCameraRenderer> renderer;
    std::vector<QImage> shown;
};

TEST_F(RecordingCameraRendererTest, AtMostThirtyPicturesASecondAndGapsLogged)
{
    arrive(gray(100));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().size(), QSize(40, 40));
    EXPECT_EQ(renderer->sourceSize(), QSizeF(64, 48));
    arrive(gray(100), 0.02);
    EXPECT_EQ(shown.size(), 1u);
    arrive(gray(100), 0.02);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(logged.isEmpty());
    arrive(gray(100), 0.2);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(logged, QStringList{u"[Tulvo] camera frames: 200ms gap"_qs});
}

TEST_F(RecordingCameraRendererTest, ParameterChangesRedrawTheLastPictureUntilReleased)
{
    arrive(cameraPicture());
    ASSERT_EQ(shown.size(), 1u);
    renderer->update({.targetPixelSize = {80, 45}, .aspect = 0.5625, .shape = RecordingCameraShape::wide});
    mainQueue->runPending();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back().size(), QSize(80, 45));
    // Mirrored by default: the camera's bottom-right square shows at the bottom left.
    EXPECT_EQ(pixel(shown.back(), 8, 38), QColor(Qt::yellow));

    renderer->releaseHeldFrame();
    renderer->update({.targetPixelSize = {20, 20}});
    mainQueue->runPending();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(RecordingCameraRendererTest, HoldKeepsThePictureUntilABrightEnoughOne)
{
    arrive(gray(77)); // luminance 0.302
    renderer->beginHold(RecordingCameraRenderer::kQualitySwitchHoldSeconds);
    EXPECT_EQ(logged.last(), u"[Tulvo] camera hold: begin (2.5s budget)"_qs);

    // Parameter changes draw nothing while holding...
    renderer->update({.targetPixelSize = {30, 30}, .shape = RecordingCameraShape::square});
    mainQueue->runPending();
    arrive(gray(31)); // 0.12: below half the reference
    EXPECT_EQ(shown.size(), 1u);
    arrive(gray(41)); // 0.16 ends the hold
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shownLuminance(), 41 / 255.0, 1e-3);
    // ...and the first picture after the hold uses the new ones.
    EXPECT_EQ(shown.back().size(), QSize(30, 30));
    EXPECT_TRUE(logged.last().startsWith(
        u"[Tulvo] camera hold: released after 2 frames, 100ms, lum 0.161 vs ref 0.302"_qs))
        << logged.last().toStdString();
    EXPECT_FALSE(logged.last().contains(u"TIMEOUT"_qs));

    // Afterwards parameters redraw again.
    renderer->update({.targetPixelSize = {24, 24}, .shape = RecordingCameraShape::square});
    mainQueue->runPending();
    EXPECT_EQ(shown.back().size(), QSize(24, 24));
}

TEST_F(RecordingCameraRendererTest, HoldOfDarkPicturesEndsAtTheDeadline)
{
    arrive(gray(3)); // a dark reference: the floor of 0.02 applies
    renderer->beginHold(0.5);
    arrive(gray(5)); // 0.0196
    arrive(gray(5));
    EXPECT_EQ(shown.size(), 1u);
    arrive(gray(6)); // 0.0235, above the floor
    EXPECT_EQ(shown.size(), 2u);

    renderer->beginHold(0.5);
    for (int i = 0; i < 9; ++i)
        arrive(gray(0));
    EXPECT_EQ(shown.size(), 2u);
    arrive(gray(0), 0.06); // past the deadline
    EXPECT_EQ(shown.size(), 3u);
    // Held pictures do not count as shown: the gap since the last shown one is logged after the hold.
    ASSERT_GE(logged.size(), 2);
    EXPECT_TRUE(logged[logged.size() - 2].startsWith(
        u"[Tulvo] camera hold: released after 10 frames, 510ms, lum 0.000"_qs))
        << logged[logged.size() - 2].toStdString();
    EXPECT_TRUE(logged[logged.size() - 2].endsWith(u" (TIMEOUT)"_qs));
    EXPECT_EQ(logged.last(), u"[Tulvo] camera frames: 510ms gap"_qs);
}

TEST_F(RecordingCameraRendererTest, NothingReachesTheMainQueueOnceTheRendererIsGone)
{
    renderer->frameArrived(gray(100));
    // The picture was rendered; its hop to the main queue waits.
    int sentinel = 0;
    renderer->onFrame = [&sentinel](const QImage&) { ++sentinel; };
    renderer.reset();
    mainQueue->runPending();
    EXPECT_EQ(sentinel, 0);
}

TEST(RecordingCameraRendererQueue, APictureArrivingWhileBusyReplacesTheOneWaiting)
{
    QTemporaryDir folder;
    auto clock = std::make_shared<ManualClock>();
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    ScreenshotDiagnostics diagnostics(folder.path(), clock, [](const QByteArray&) {});
    RecordingCameraRenderer renderer({executor, mainQueue, clock, diagnostics});
    std::vector<QImage> shown;
    renderer.onFrame = [&shown](const QImage& image) { shown.push_back(image); };
    renderer.update({.targetPixelSize = {16, 16}, .shape = RecordingCameraShape::square});
    while (executor.runNext()) {
    }

    renderer.frameArrived(gray(10));
    renderer.frameArrived(gray(200));
    renderer.frameArrived(gray(90));
    while (executor.runNext()) {
    }
    mainQueue->runPending();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(*RecordingCameraRenderer::meanLuminance(shown.front()), 90 / 255.0, 1e-3);
}

} // namespace recording_camera_renderer_test
} // namespace tulvo
