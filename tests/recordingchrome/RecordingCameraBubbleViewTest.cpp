#include "recordingchrome/RecordingCameraBubbleView.h"

#include "recordingchrome/QtRecordingCameraDesktop.h"

#include "recordingsession/RecordingCameraOptions.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace camera_bubble_view_test {

struct Recorded {
    int dragBegan = 0;
    int dragEnded = 0;
    int menus = 0;
    std::vector<QSizeF> drags;
    std::vector<QSizeF> pans;
    std::vector<double> sizes;
    std::vector<double> zooms;
};

RecordingCameraBubbleWindow::Gestures recording(Recorded& r, bool canPan)
{
    RecordingCameraBubbleWindow::Gestures g;
    g.onDragBegan = [&r] { ++r.dragBegan; };
    g.onDrag = [&r](QSizeF d) { r.drags.push_back(d); };
    g.onDragEnded = [&r] { ++r.dragEnded; };
    g.onPan = [&r](QSizeF d) { r.pans.push_back(d); };
    g.onScrollSize = [&r](double v) { r.sizes.push_back(v); };
    g.onScrollZoom = [&r](double v) { r.zooms.push_back(v); };
    g.canPan = [canPan] { return canPan; };
    g.onMenu = [&r] { ++r.menus; };
    return g;
}

QImage cameraPicture()
{
    // A stand-in for a camera picture: a warm gradient with a face-like disc.
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 320, 180);
    gradient.setColorAt(0, QColor(40, 110, 160));
    gradient.setColorAt(1, QColor(200, 120, 60));
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(QColor(235, 200, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(160, 80), 40, 50);
    return picture;
}

} // namespace camera_bubble_view_test

using namespace camera_bubble_view_test;

TEST(RecordingCameraBubbleViewTest, ClicksInTheShadowMarginDoNothing)
{
    RecordingCameraBubbleView view({}, nullptr, true);
    view.resize(180, 180);
    Recorded r;
    view.setGestures(recording(r, false));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(4, 90));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(4, 90));
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(90, 4));
    EXPECT_EQ(r.dragBegan, 0);
    EXPECT_EQ(r.menus, 0);

    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(90, 90));
    EXPECT_EQ(r.menus, 1);
}

TEST(RecordingCameraBubbleViewTest, DragReportsTotalMovementWithYUp)
{
    RecordingCameraBubbleView view({}, nullptr, true);
    view.resize(180, 180);
    Recorded r;
    view.setGestures(recording(r, false));
    // Alt with nothing to pan is a plain move.
    QTest::mousePress(&view, Qt::LeftButton, Qt::AltModifier, QPoint(90, 90));
    EXPECT_TRUE(view.isDragging());
    QTest::mouseMove(&view, QPoint(100, 70));
    QTest::mouseMove(&view, QPoint(110, 60));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(110, 60));
    EXPECT_EQ(r.dragBegan, 1);
    EXPECT_EQ(r.dragEnded, 1);
    ASSERT_FALSE(r.drags.empty());
    // 20 right and 30 up since the press.
    EXPECT_EQ(r.drags.back(), QSizeF(20, 30));
    EXPECT_TRUE(r.pans.empty());
}

TEST(RecordingCameraBubbleViewTest, AltDragPansByStepsWhenPanningIsPossible)
{
    RecordingCameraBubbleView view({}, nullptr, true);
    view.resize(180, 180);
    Recorded r;
    view.setGestures(recording(r, true));
    QTest::mousePress(&view, Qt::LeftButton, Qt::AltModifier, QPoint(90, 90));
    EXPECT_TRUE(view.isPanning());
    QTest::mouseMove(&view, QPoint(95, 80));
    QTest::mouseMove(&view, QPoint(97, 90));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::AltModifier, QPoint(97, 90));
    EXPECT_EQ(r.pans, (std::vector<QSizeF>{QSizeF(5, 10), QSizeF(2, -10)}));
    EXPECT_EQ(r.dragBegan, 0);
    EXPECT_FALSE(view.isPanning());
}

TEST(RecordingCameraBubbleViewTest, WheelStepsForSizeAndZoom)
{
    struct Case {
        const char* name;
        QPointF lines;
        QPointF pixels;
        Qt::KeyboardModifiers modifiers;
        std::optional<double> size;
        std::optional<double> zoom;
    };
    const Case cases[] = {
        {"notch", {0, 1}, {}, {}, 6.0, {}},
        {"notch with Shift", {0, 1}, {}, Qt::ShiftModifier, 1.5, {}},
        {"notch with Alt", {0, 1}, {}, Qt::AltModifier, {}, 0.05},
        {"notch with Alt and Shift", {0, 1}, {}, Qt::AltModifier | Qt::ShiftModifier, {}, 0.0125},
        {"horizontal only", {-1, 0}, {}, {}, -6.0, {}},
        {"touchpad pixels", {}, {0, 10}, {}, 5.0, {}},
        {"touchpad pixels with Alt", {}, {0, 10}, Qt::AltModifier, {}, 0.04},
        {"no movement", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCameraBubbleView view({}, nullptr, true);
        Recorded r;
        view.setGestures(recording(r, false));
        view.wheel(c.lines, c.pixels, c.modifiers);
        ASSERT_EQ(r.sizes.size(), c.size ? 1u : 0u);
        ASSERT_EQ(r.zooms.size(), c.zoom ? 1u : 0u);
        if (c.size) {
            EXPECT_DOUBLE_EQ(r.sizes.front(), *c.size);
        }
        if (c.zoom) {
            EXPECT_DOUBLE_EQ(r.zooms.front(), *c.zoom);
        }
    }
}

TEST(RecordingCameraBubbleViewTest, PictureIsCutToTheShapeWithBorderAndShadow)
{
    RecordingCameraBubbleView view({}, nullptr, true);
    view.resize(180, 180);
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    view.showFrame(red);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(90, 90), QColor(Qt::red));
    // Outside the circle, in the corner of the picture: only the soft shadow, mostly transparent.
    EXPECT_LT(image.pixelColor(14, 14).alpha(), 80);
    // The white ring just inside the picture's edge.
    const QColor ring = image.pixelColor(90, 11);
    EXPECT_GT(ring.lightness(), 200);

    RecordingCameraBubbleLook cutOut;
    cutOut.cutOut = true;
    view.applyLook(cutOut);
    view.showFrame(red);
    const QImage bare = view.grab().toImage();
    EXPECT_EQ(bare.pixelColor(90, 11), QColor(Qt::red)); // no ring
    EXPECT_EQ(bare.pixelColor(90, 175).alpha(), 0);      // no shadow
}

TEST(RecordingCameraBubbleViewTest, NewShapeClearsThePictureUntilTheNextFrame)
{
    RecordingCameraBubbleView view({}, nullptr, true);
    view.showFrame(cameraPicture());
    EXPECT_FALSE(view.showsPlaceholder());
    RecordingCameraBubbleLook same;
    same.borderWidth = 0;
    view.applyLook(same);
    EXPECT_FALSE(view.showsPlaceholder());
    RecordingCameraBubbleLook wide;
    wide.shape = RecordingCameraShape::wide;
    view.applyLook(wide);
    EXPECT_TRUE(view.showsPlaceholder());
}

TEST(RecordingCameraBubbleViewTest, BubbleWindowConvertsItsFrameFromYUpOnce)
{
    QtRecordingCameraDesktop desktop(nullptr, nullptr);
    RecordingCameraOptions options;
    const auto window = desktop.makeBubbleWindow(options);
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // 16 points from the bottom-right of a region at the bottom left of the screen.
    const QRectF frame(804, 16, 180, 180);
    window->setFrame(frame, false);
    window->orderFront();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), frame);
    EXPECT_EQ(window->pictureSize(), QSizeF(160, 160));
    const QWidget* view = nullptr;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("recordingCameraBubble")) view = top;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(804, int(screenHeight) - 16 - 180, 180, 180));
    EXPECT_TRUE(window->windowID().has_value());

    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(40, 110, 160));
    window->showFrame(picture);
    const QString folder = qEnvironmentVariable("TULVO_CAMERA_BUBBLE_SHOTS");
    if (!folder.isEmpty()) {
        QApplication::processEvents();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(screen.copy(QRect(604, int(screenHeight) - 400, 400, 400))
                        .save(QDir(folder).filePath("camera-bubble-on-screen.png")));
    }
    window->orderOut();
    EXPECT_FALSE(window->isVisible());
}

// Renders every shape over a light and a dark desktop into TULVO_CAMERA_BUBBLE_SHOTS, when set, to be
// looked at; the checks hold either way.
TEST(RecordingCameraBubbleViewTest, RendersEveryShapeOverLightAndDark)
{
    const QString folder = qEnvironmentVariable("TULVO_CAMERA_BUBBLE_SHOTS");
    const std::pair<RecordingCameraShape, QSize> shapes[] = {
        {RecordingCameraShape::circle, {180, 180}},
        {RecordingCameraShape::square, {180, 180}},
        {RecordingCameraShape::wide, {180, 110}},
        {RecordingCameraShape::classic, {180, 140}},
    };
    for (const bool dark : {false, true}) {
        QImage sheet(4 * 200, 2 * 200, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(dark ? QColor(30, 30, 34) : QColor(236, 236, 240));
        QPainter painter(&sheet);
        int column = 0;
        for (const auto& [shape, size] : shapes) {
            for (const bool paused : {false, true}) {
                RecordingCameraBubbleLook look;
                look.shape = shape;
                RecordingCameraBubbleView view(look, nullptr, true);
                view.setAttribute(Qt::WA_TranslucentBackground);
                view.resize(size);
                if (paused) {
                    view.setPaused(true);
                } else {
                    view.showFrame(cameraPicture());
                }
                const QImage shot = view.grab().toImage();
                // The picture's centre is drawn, dimmed while paused; the window's corner is not.
                const QColor centre = shot.pixelColor(size.width() / 2, size.height() / 2);
                if (paused) {
                    EXPECT_GT(centre.alpha(), 100);
                    EXPECT_LT(centre.alpha(), 255);
                } else {
                    EXPECT_EQ(centre.alpha(), 255);
                }
                EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
                painter.drawImage(QPoint(column * 200 + 10, (paused ? 200 : 0) + 10), shot);
            }
            ++column;
        }
        painter.end();
        if (!folder.isEmpty()) {
            ASSERT_TRUE(sheet.save(
                QDir(folder).filePath(dark ? "camera-bubble-dark.png" : "camera-bubble-light.png")));
        }
    }
}

} // namespace tulvo
