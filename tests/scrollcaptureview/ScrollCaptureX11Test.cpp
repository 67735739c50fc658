#include "scrollcaptureview/ScrollBorderWindow.h"
#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"

#include "fakes/FakeDesktopAppearance.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/SpinUntil.h"
#include "fakes/XvfbSession.h"
#include "scrollcapture/ScrollCaptureHUDModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo {

// The windows of a scrolling capture on a real X server with a window manager: an X server cannot
// leave them out of a grab of the screen, so a grab of the region must not see them.
class ScrollCaptureX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Each suite runs in a process of its own under ctest; a run of the whole program may have
        // made its application on another platform already.
        if (QCoreApplication::instance()) return;
        auto session = x11.acquire();
        if (!session) {
            failure = session.error();
            return;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "tulvo_scrollcaptureview_tests";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }

    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
        x11.end();
    }

    void SetUp() override
    {
        if (!application) {
            if (!failure.isEmpty()) FAIL() << failure.toStdString();
            GTEST_SKIP() << "the program's application runs on another platform; run this suite on its own";
        }
    }

    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The screen's pixels, as another program's grab reads them.
    static QImage grabScreen()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    static inline SuiteXvfbSession x11;
    static inline QApplication* application = nullptr;
    static inline QString failure;

    KeyLocalizer texts;
    FakeDesktopAppearance appearance;
    ScrollCaptureHUDModel model;
};

TEST_F(ScrollCaptureX11Test, AGrabOfTheRegionNeverSeesTheCapturesOwnWindows)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRectF region(200, 150, 500, 300);
    ScrollCaptureChromeDeps deps;
    deps.texts = &texts;
    deps.appearance = &appearance;
    const QImage before = grabScreen();
    ASSERT_EQ(before.size(), screen.size());

    ScrollBorderWindow border(region, deps);
    ScrollCaptureHUDPanel bar(deps);
    bar.show(region, model, {});
    ScrollCapturePreviewPanel preview(deps);
    preview.show(region, model);
    ASSERT_FALSE(bar.overlapsRegion());
    ASSERT_FALSE(preview.overlapsRegion());

    // Until the server shows all three: the border's line, the bar and the preview.
    const QColor line = border.lineColor();
    const QPoint onLine(int(region.left()) - 3, int(region.center().y()));
    const QPoint onBar = bar.window()->geometry().center();
    const QPoint onPreview = preview.window()->geometry().center();
    QImage after;
    ASSERT_TRUE(testing::spinUntil([&] {
        after = grabScreen();
        return after.pixelColor(onLine) == line && after.pixel(onBar) != before.pixel(onBar) &&
               after.pixel(onPreview) != before.pixel(onPreview);
    }));
    // The line is 2 pixels wide, 3 and 2 pixels outside the region.
    EXPECT_EQ(after.pixelColor(onLine + QPoint(1, 0)), line);
    EXPECT_EQ(after.pixel(onLine + QPoint(2, 0)), before.pixel(onLine + QPoint(2, 0)));
    EXPECT_EQ(after.pixel(onLine - QPoint(1, 0)), before.pixel(onLine - QPoint(1, 0)));
    // Not one pixel of the region changed.
    const QRect inside = region.toRect();
    EXPECT_EQ(after.copy(inside), before.copy(inside));
}

} // namespace tulvo
