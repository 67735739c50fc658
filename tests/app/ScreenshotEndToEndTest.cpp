// The application's screenshot as a user takes it on a real X display with a window manager: the
// screenshot shortcut freezes the display under the selection overlay, a drag picks a region of a
// window of known colours and Return takes it: exactly that region lands on the clipboard as PNG and
// in the history as a screenshot. Escape leaves nothing behind: no overlay, no grab, no clip, and the
// next key reaches the window in front. The card a capture leaves on the screen is never in the next
// capture's picture.

#include "X11AppTest.h"
#include "capture/CaptureCardGeometry.h"
#include "capture/ScreenCaptureSettings.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "fakes/X11GrabProbe.h"
#include "fakes/XcbScreenPixel.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "screenshotoverlay/AnnotatingRegion.h"
#include "storage/ClipStoreSQLite.h"

#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace tulvo::testing {

namespace screenshot_end_to_end_detail {

// A window of two flat colours that takes no input and stays where it is put: its left part red,
// the `blueWidth` pixels on its right blue. Kept out of the window manager's hands, so its place on
// the screen is exactly the one asked for.
class ColouredWindow {
public:
    static constexpr std::uint32_t kRed = 0xFF0000;
    static constexpr std::uint32_t kBlue = 0x0000FF;

    static std::unique_ptr<ColouredWindow> show(const QString& display, QRect frame, int blueWidth)
    {
        auto made = std::unique_ptr<ColouredWindow>(new ColouredWindow);
        made->m_conn = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(made->m_conn)) return nullptr;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(made->m_conn)).data;
        made->m_root = screen->root;
        const auto create = [&](xcb_window_t parent, QRect rect, std::uint32_t colour) {
            const xcb_window_t window = xcb_generate_id(made->m_conn);
            const std::uint32_t values[] = {colour, 1};
            xcb_create_window(made->m_conn, XCB_COPY_FROM_PARENT, window, parent, std::int16_t(rect.x()),
                              std::int16_t(rect.y()), std::uint16_t(rect.width()),
                              std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(made->m_conn, window);
            return window;
        };
        const xcb_window_t outer = create(made->m_root, frame, kRed);
        create(outer, QRect(frame.width() - blueWidth, 0, blueWidth, frame.height()), kBlue);
        xcb_flush(made->m_conn);
        return made;
    }

    ~ColouredWindow()
    {
        if (m_conn) xcb_disconnect(m_conn);
    }

    ColouredWindow(const ColouredWindow&) = delete;
    ColouredWindow& operator=(const ColouredWindow&) = delete;

    // The screen's pixel at `point` (0xRRGGBB); none when it cannot be read.
    std::optional<std::uint32_t> screenPixel(QPoint point) const
    {
        return tulvo::testing::screenPixel(m_conn, m_root, point);
    }

    // Everything the screen shows now; null when it cannot be read.
    QImage screenImage() const
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_conn,
                                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                              screen->width_in_pixels, screen->height_in_pixels, ~0u),
                                nullptr);
        if (!reply) return {};
        QImage image;
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        if (xcb_get_image_data_length(reply) >= width * height * 4)
            image = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }

    // Whether another client could take the keyboard now (it is given back at once). Asked only
    // where nothing of the application's is about to grab it.
    bool keyboardIsFree() const { return x11KeyboardIsFree(m_conn, m_root); }

private:
    ColouredWindow() = default;

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace screenshot_end_to_end_detail

class ScreenshotEndToEndTest : public X11AppProcessTest {
protected:
    using ColouredWindow = screenshot_end_to_end_detail::ColouredWindow;

    // Where the coloured window lies, and how much of its right side is blue.
    static constexpr QRect kColoured{400, 300, 240, 160};
    static constexpr int kBlueWidth = 120;

    void SetUp() override
    {
        X11AppProcessTest::SetUp();
        if (HasFatalFailure()) return;
        targetWindow = startTarget();
        ASSERT_FALSE(targetWindow.isEmpty());
        coloured = ColouredWindow::show(session->display(), kColoured, kBlueWidth);
        ASSERT_TRUE(coloured);
        ASSERT_TRUE(eventually([&] {
            return coloured->screenPixel(kColoured.topLeft() + QPoint(5, 5)) == ColouredWindow::kRed &&
                   coloured->screenPixel(kColoured.topRight() - QPoint(5, -5)) == ColouredWindow::kBlue;
        }));
        storeRecord<ScreenCaptureSettings>(
            [&](ScreenCaptureSettings& settings) { adjustSettings(settings); });
        ASSERT_TRUE(startApplication()) << failureContext().toStdString();
        ASSERT_TRUE(output.contains("hotkey " + screenshotKeysShown().toUtf8() + " registered: true"))
            << failureContext().toStdString();
        ASSERT_TRUE(activateWindow(targetWindow));
        // The pointer starts away from the region.
        ASSERT_TRUE(xdotool({u"mousemove"_qs, u"5"_qs, u"5"_qs}));
    }

    // The application's settings for the test, beyond its defaults.
    virtual void adjustSettings(ScreenCaptureSettings&) {}

    static QString screenshotKeysShown()
    {
        return hotkey_binding::displayName(HotkeySettings::kDefaultScreenshotHotkey);
    }

    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    // A region is taken with its rounded corners: outside them, each of `image`'s pixels is the one
    // `expected` gives for its place.
    static void expectPixelsOutsideCorners(const QImage& taken, const std::function<QRgb(QPoint)>& expected)
    {
        const QImage image = taken.convertToFormat(QImage::Format_ARGB32);
        const int corner = int(AnnotatingRegion::initialCornerRadius);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inCornerSquare = (x < corner || x >= image.width() - corner) &&
                                            (y < corner || y >= image.height() - corner);
                if (inCornerSquare) continue;
                ASSERT_EQ(image.pixel(x, y), expected(QPoint(x, y))) << "at " << x << "," << y;
            }
        }
    }

    // Opens the overlay with the shortcut and waits until it is up.
    void openOverlay()
    {
        const qsizetype held = overlaysHoldingInput();
        ASSERT_TRUE(press(screenshotKeysShown().toLower()));
        ASSERT_TRUE(eventually([&] { return overlayShown(); })) << failureContext().toStdString();
        waitUntilInputIsHeld(held);
    }

    // How often an overlay has said it holds the keyboard and the pointer.
    qsizetype overlaysHoldingInput() const
    {
        return output.count("overlay: holding the keyboard and pointer");
    }

    // Keys typed from now on go to the overlay. (Asking for the keyboard here to find out would race
    // with the overlay's own grab.)
    void waitUntilInputIsHeld(qsizetype heldBefore)
    {
        ASSERT_TRUE(eventually([&] { return overlaysHoldingInput() > heldBefore; }))
            << failureContext().toStdString();
    }

    // Drags from `from` to `to` and takes the region with Return.
    void takeRegion(QPoint from, QPoint to)
    {
        ASSERT_TRUE(drag(from, to));
        ASSERT_TRUE(press(u"Return"_qs));
    }

    QString targetWindow;
    std::unique_ptr<ColouredWindow> coloured;
};

TEST_F(ScreenshotEndToEndTest, ADraggedRegionTakenWithReturnIsOnTheClipboardAndInTheHistory)
{
    openOverlay();
    if (HasFatalFailure()) return;
    // 100 pixels of red, then 40 of blue, 100 high.
    const QPoint from = kColoured.topLeft() + QPoint(20, 20);
    const QPoint to = from + QPoint(140, 100);
    takeRegion(from, to);
    if (HasFatalFailure()) return;

    std::vector<ClipItem> clips;
    ASSERT_TRUE(eventually([&] { return !(clips = history()).empty(); })) << failureContext().toStdString();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].kind, ClipKind::image);
    EXPECT_EQ(clips[0].subkind, ClipSubkind::screenshot);

    QImage image;
    ASSERT_TRUE(eventually([&] { return !(image = clipboardImage()).isNull(); }))
        << failureContext().toStdString();
    ASSERT_EQ(image.size(), QSize(140, 100));
    // The region is taken with its rounded corners: outside them, exactly the window's pixels.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const int redWidth = kColoured.width() - kBlueWidth - 20;
    expectPixelsOutsideCorners(
        image, [&](QPoint at) { return at.x() < redWidth ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    EXPECT_TRUE(eventually([&] { return !overlayShown(); }));
    EXPECT_TRUE(coloured->keyboardIsFree());
}

TEST_F(ScreenshotEndToEndTest, TheShortcutStillHeldWhenTheOverlayComesUpDoesNotCancelIt)
{
    // The shortcut's keys stay down until the overlay is on the screen; meanwhile the keyboard is the
    // shortcut's, and the overlay takes it once they are let go.
    const QString keys = screenshotKeysShown().toLower();
    const qsizetype held = overlaysHoldingInput();
    ASSERT_TRUE(xdotool({u"keydown"_qs, keys}));
    ASSERT_TRUE(eventually([&] { return overlayShown(); })) << failureContext().toStdString();
    ASSERT_TRUE(xdotool({u"keyup"_qs, keys}));
    waitUntilInputIsHeld(held);
    if (HasFatalFailure()) return;
    takeRegion(kColoured.topLeft() + QPoint(10, 10), kColoured.topLeft() + QPoint(70, 50));
    if (HasFatalFailure()) return;
    QImage image;
    ASSERT_TRUE(eventually([&] { return !(image = clipboardImage()).isNull(); }))
        << failureContext().toStdString();
    EXPECT_EQ(image.size(), QSize(60, 40));
    EXPECT_FALSE(output.contains("could not grab")) << failureContext().toStdString();
}

TEST_F(ScreenshotEndToEndTest, EscapeLeavesNoOverlayNoGrabAndNoClip)
{
    openOverlay();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press(u"Escape"_qs));
    ASSERT_TRUE(eventually([&] { return !overlayShown(); })) << failureContext().toStdString();
    ASSERT_TRUE(eventually([&] { return coloured->keyboardIsFree(); })) << failureContext().toStdString();

    // The next key reaches the window in front.
    ASSERT_TRUE(press(u"x"_qs));
    ASSERT_TRUE(eventually([&] { return typed() == u"x"_qs; })) << typed().toStdString();

    // A capture taken afterwards is the history's only clip: the cancelled one left none.
    openOverlay();
    if (HasFatalFailure()) return;
    takeRegion(kColoured.topLeft() + QPoint(10, 10), kColoured.topLeft() + QPoint(50, 50));
    if (HasFatalFailure()) return;
    std::vector<ClipItem> clips;
    ASSERT_TRUE(eventually([&] { return !(clips = history()).empty(); })) << failureContext().toStdString();
    EXPECT_EQ(clips.size(), 1u);
    QImage image;
    ASSERT_TRUE(eventually([&] { return !(image = clipboardImage()).isNull(); }));
    EXPECT_EQ(image.size(), QSize(40, 40));
}

// With the card of the capture before it still up.
class ScreenshotCardEndToEndTest : public ScreenshotEndToEndTest {
protected:
    // The card stays until the next capture is over, and a region is exactly the one dragged.
    void adjustSettings(ScreenCaptureSettings& settings) override
    {
        settings.cardDismissSeconds = 600;
        settings.elementSnap = false;
    }

    // How many pixels of `frame` differ between the two pictures of the screen.
    static int changedPixels(const QImage& before, const QImage& after, QRect frame)
    {
        int changed = 0;
        const QRect inside = frame & before.rect() & after.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y);
        return changed;
    }
};

TEST_F(ScreenshotCardEndToEndTest, TheCardOfTheCaptureBeforeIsNotInTheNextCapture)
{
    const QImage before = coloured->screenImage();
    ASSERT_FALSE(before.isNull());
    openOverlay();
    if (HasFatalFailure()) return;
    takeRegion(kColoured.topLeft() + QPoint(20, 20), kColoured.topLeft() + QPoint(120, 90));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(eventually([&] { return !overlayShown(); })) << failureContext().toStdString();

    // The card is up once the X server has it mapped and its pixels are on the screen.
    const QSize cardSize = CaptureCardMetrics::size.toSize();
    QRect card;
    ASSERT_TRUE(eventually([&] {
        const std::vector<QRect> frames = visibleFrames();
        const auto found =
            std::ranges::find_if(frames, [&](const QRect& frame) { return frame.size() == cardSize; });
        if (found == frames.end()) return false;
        card = *found;
        return changedPixels(before, coloured->screenImage(), card) > card.width() * card.height() / 4;
    })) << failureContext().toStdString();

    // A region over all of the card and the way it slides in by.
    const int slide = 40;
    const QPoint from = card.topLeft() - QPoint(slide, 16);
    const QPoint to(std::min(card.right() + 1 + slide, before.width() - 1),
                    std::min(card.bottom() + 1 + 16, before.height() - 1));
    openOverlay();
    if (HasFatalFailure()) return;
    takeRegion(from, to);
    if (HasFatalFailure()) return;
    QImage image;
    ASSERT_TRUE(eventually([&] {
        return (image = clipboardImage()).size() == QSize(to.x() - from.x(), to.y() - from.y());
    })) << failureContext().toStdString();
    expectPixelsOutsideCorners(image, [&](QPoint at) { return before.pixel(from + at); });
}

} // namespace tulvo::testing
