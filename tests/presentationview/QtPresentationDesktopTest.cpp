#include "presentationview/QtPresentationDesktop.h"

#include "PresentationViewApplication.h"

#include "platform/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo::presentationview_testing {

using presentationview::QtPresentationDesktop;

TEST(QtPresentationDesktopIDs, ScreensTakeTheGrabsIds)
{
    const std::vector<CaptureScreen> grabbed{{.displayID = 501,
                                              .name = QStringLiteral("DP-1"),
                                              .frame = {},
                                              .pixelFrame = QRect(0, 0, 2560, 1440)},
                                             {.displayID = 502,
                                              .name = QStringLiteral("HDMI-1"),
                                              .frame = {},
                                              .pixelFrame = QRect(2560, 0, 1920, 1080)}};
    struct Case {
        const char* name;
        QString screenName;
        QRect pixels;
        int position;
        PresentationDisplayID expected;
    };
    for (const Case& c : {Case{"by name", QStringLiteral("HDMI-1"), QRect(9, 9, 9, 9), 0, 502},
                          Case{"by pixels", QStringLiteral("VGA-1"), QRect(0, 0, 2560, 1440), 1, 501},
                          Case{"unnamed, by pixels", QString(), QRect(2560, 0, 1920, 1080), 0, 502},
                          Case{"neither: its place", QStringLiteral("VGA-1"), QRect(5, 5, 5, 5), 2, 3}})
        EXPECT_EQ(QtPresentationDesktop::displayID(c.screenName, c.pixels, c.position, grabbed), c.expected)
            << c.name;
    EXPECT_EQ(QtPresentationDesktop::displayID(QStringLiteral("DP-1"), QRect(), 0, {}), 1u);
}

TEST(QtPresentationDesktopKeys, QtModifiersAsKeyFlags)
{
    EXPECT_EQ(QtPresentationDesktop::keyFlags(Qt::ControlModifier), KeyFlags::command);
    EXPECT_EQ(QtPresentationDesktop::keyFlags(Qt::MetaModifier), KeyFlags::control);
    EXPECT_EQ(QtPresentationDesktop::keyFlags(Qt::AltModifier | Qt::ShiftModifier),
              KeyFlags::option | KeyFlags::shift);
    EXPECT_EQ(QtPresentationDesktop::keyFlags(Qt::KeypadModifier), 0u);
}

TEST(QtPresentationDesktopScreens, ListsQtsScreensPrimaryFirst)
{
    QString failure;
    if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
    int asked = 0;
    QtPresentationDesktop desktop(
        [&] {
            ++asked;
            return std::vector<CaptureScreen>{};
        },
        {});
    const auto screens = desktop.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, QRect(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_EQ(screens[0].displayID, 1u);
    // The grabs' displays are asked once until the displays change.
    desktop.screens();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(desktop.watchPointerPresses([](PresentationDesktop::Press) {}).has_value());
}

} // namespace tulvo::presentationview_testing
