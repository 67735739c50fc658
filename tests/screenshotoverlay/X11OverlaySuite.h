#pragma once

// The base of the overlay tests on a real X server with a window manager: the suite's server with
// the application object on it, the display as a capture screen, and xdotool for synthetic pointer
// and key input.

#include "fakes/X11SuiteApplication.h"
#include "fakes/XvfbSession.h"
#include "platform/DisplayCapturing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace tulvo::overlay_testing {

class X11OverlaySuite : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    // Derived tests call this first and stop when it skipped or failed.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        auto acquired = x11.acquire();
        ASSERT_TRUE(acquired) << acquired.error().toStdString();
        session = *acquired;
        screen.displayID = 1;
        screen.frame = QGuiApplication::primaryScreen()->geometry();
        screen.pixelFrame = screen.frame;
        screen.primary = true;
        // The pointer starts away from everything the tests put on the display.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    }

    static bool xdotool(const QStringList& arguments)
    {
        const ChildRun run = runChild(QStringLiteral("xdotool"), arguments);
        return run.finished && run.exitCode == 0;
    }

    static inline X11SuiteApplication x11{"tulvo_screenshotoverlay_tests"};
    XvfbSession* session = nullptr;
    // The whole display.
    CaptureScreen screen;
};

} // namespace tulvo::overlay_testing
