#include "shell/PanelPlacement.h"
#include "shell/ScreenCoordinates.h"

#include <gtest/gtest.h>

#include <string>

namespace tulvo::placement_testing {

using namespace panel_placement;

// A laptop screen at the origin with a 25-point top panel, and a second screen to its right whose
// bottom edge is 200 points higher.
const PanelScreen kLaptop{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 0};
const PanelScreen kRight{{1440, 200, 1920, 1080}, {1440, 200, 1920, 1080}, 0};
// A screen whose visible frame leaves a dock at the bottom.
const PanelScreen kDocked{{0, 0, 1440, 900}, {0, 25, 1440, 850}, 0};

ScreenLayout layoutOf(std::vector<PanelScreen> screens, PanelPoint pointer,
                      std::optional<std::size_t> main = 0)
{
    return {std::move(screens), pointer, main};
}

PanelSettings settingsWith(OpenWindowPosition rule, std::optional<PanelPoint> origin = std::nullopt)
{
    PanelSettings settings = recordDefaults<PanelSettings>();
    settings.openWindowPosition = rule;
    if (origin) {
        settings.windowOriginX = origin->x;
        settings.windowOriginY = origin->y;
    }
    return settings;
}

TEST(PanelPlacementTest, BarFrames)
{
    struct Case {
        std::string name;
        ScreenLayout layout;
        std::optional<std::size_t> preferred;
        double barHeight;
        bool top;
        PanelRect expected;
    };
    const PanelScreen shortScreen{{0, 0, 800, 300}, {0, 0, 800, 300}, 0};
    const PanelScreen notched{{0, 0, 1440, 900}, {0, 0, 1440, 862}, 38};
    const std::vector<Case> cases{
        {"bottom bar above the dock", layoutOf({kDocked}, {10, 10}), {}, 340, false, {8, 33, 1424, 340}},
        {"low height raised to the range", layoutOf({kDocked}, {10, 10}), {}, 100, false, {8, 33, 1424, 240}},
        {"high height lowered to the range",
         layoutOf({kDocked}, {10, 10}),
         {},
         900,
         false,
         {8, 33, 1424, 560}},
        {"a short screen keeps room above the bar",
         layoutOf({shortScreen}, {10, 10}),
         {},
         900,
         false,
         {8, 8, 784, 252}},
        {"top bar below the safe area", layoutOf({notched}, {10, 10}), {}, 340, true, {8, 514, 1424, 340}},
        {"the screen under the pointer",
         layoutOf({kLaptop, kRight}, {2000, 700}),
         {},
         340,
         false,
         {1448, 208, 1904, 340}},
        {"a preferred screen wins over the pointer",
         layoutOf({kLaptop, kRight}, {2000, 700}),
         0,
         340,
         false,
         {8, 8, 1424, 340}},
        {"no screen under the pointer: the main screen",
         layoutOf({kLaptop, kRight}, {-50, -50}, 1),
         {},
         340,
         false,
         {1448, 208, 1904, 340}},
        {"no main screen: the first",
         layoutOf({kLaptop, kRight}, {-50, -50}, std::nullopt),
         {},
         340,
         false,
         {8, 8, 1424, 340}},
        {"a preferred screen that is gone falls back",
         layoutOf({kLaptop}, {10, 10}),
         3,
         340,
         false,
         {8, 8, 1424, 340}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(barTargetFrame(c.layout, c.preferred, c.barHeight, c.top), c.expected) << c.name;
    }
}

TEST(PanelPlacementTest, WindowOrigins)
{
    struct Case {
        std::string name;
        ScreenLayout layout;
        PanelSettings settings;
        PanelSize size;
        std::optional<PanelPoint> expected;
    };
    const PanelSize size{960, 640};
    const std::vector<Case> cases{
        // Centre (720, 437.5) minus half the size, plus 10 % of 875.
        {"active screen: centred on the screen under the pointer", layoutOf({kLaptop, kRight}, {100, 100}),
         settingsWith(OpenWindowPosition::activeScreenCenter), size, PanelPoint{240, 117.5 + 87.5}},
        {"active screen: on the second screen", layoutOf({kLaptop, kRight}, {1500, 900}),
         settingsWith(OpenWindowPosition::activeScreenCenter), size, PanelPoint{1920, 420 + 108}},
        {"active screen: pointer on no screen uses the main screen",
         layoutOf({kLaptop, kRight}, {1000, 1200}, 1), settingsWith(OpenWindowPosition::activeScreenCenter),
         size, PanelPoint{1920, 528}},
        {"main screen: the screen at the origin, wherever the pointer is",
         layoutOf({kRight, kLaptop}, {1500, 900}, 0), settingsWith(OpenWindowPosition::mainScreenCenter),
         size, PanelPoint{240, 205}},
        {"no screens: left where it is", layoutOf({}, {0, 0}, std::nullopt),
         settingsWith(OpenWindowPosition::activeScreenCenter), size, std::nullopt},
        {"centred on a screen smaller than the panel keeps the top edge on it",
         layoutOf({{{0, 0, 800, 600}, {0, 0, 800, 600}, 0}}, {10, 10}),
         settingsWith(OpenWindowPosition::activeScreenCenter),
         {960, 700},
         PanelPoint{0, -100}},
        {"near the pointer: right of and below it", layoutOf({kLaptop}, {300, 800}),
         settingsWith(OpenWindowPosition::nearMouse), size, PanelPoint{308, 152}},
        {"near the pointer at the right edge: opens to its left", layoutOf({kLaptop}, {1340, 800}),
         settingsWith(OpenWindowPosition::nearMouse), size, PanelPoint{372, 152}},
        {"near the pointer at the bottom: kept on the screen", layoutOf({kLaptop}, {300, 100}),
         settingsWith(OpenWindowPosition::nearMouse), size, PanelPoint{308, 0}},
        {"near the pointer on the second screen", layoutOf({kLaptop, kRight}, {1500, 500}),
         settingsWith(OpenWindowPosition::nearMouse), size, PanelPoint{1508, 200}},
        {"last position on a connected screen is kept", layoutOf({kLaptop, kRight}, {10, 10}),
         settingsWith(OpenWindowPosition::lastPosition, PanelPoint{1600, 300}), size, PanelPoint{1600, 300}},
        {"last position without a stored origin: centred", layoutOf({kLaptop}, {10, 10}),
         settingsWith(OpenWindowPosition::lastPosition), size, PanelPoint{240, 205}},
        // The second screen was unplugged: nothing of the stored frame is on a connected screen.
        {"last position on a screen that is gone: centred on the pointer's screen",
         layoutOf({kLaptop}, {10, 10}), settingsWith(OpenWindowPosition::lastPosition, PanelPoint{1600, 300}),
         size, PanelPoint{240, 205}},
        // Half of the panel hung over the edge where the second screen used to be.
        {"last position half over a gone screen: clamped onto the connected one",
         layoutOf({kLaptop}, {10, 10}), settingsWith(OpenWindowPosition::lastPosition, PanelPoint{1000, 100}),
         size, PanelPoint{480, 100}},
        {"last position across two screens: kept whole on the one holding most of it",
         layoutOf({kLaptop, kRight}, {10, 10}),
         settingsWith(OpenWindowPosition::lastPosition, PanelPoint{1200, 400}), size, PanelPoint{1440, 400}},
        {"last position above the top of the screen: pulled down", layoutOf({kLaptop}, {10, 10}),
         settingsWith(OpenWindowPosition::lastPosition, PanelPoint{100, 600}), size, PanelPoint{100, 235}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowOrigin(c.layout, c.settings, c.size), c.expected) << c.name;
    }
}

TEST(PanelPlacementTest, PointerAndScreenChoice)
{
    const ScreenLayout layout = layoutOf({kRight, kLaptop}, {0, 900});
    // The top and left edges belong to the screen, the right and bottom ones to the neighbours.
    EXPECT_EQ(screenUnderPointer(layout), 1u);
    EXPECT_EQ(screenUnderPointer(layoutOf({kLaptop, kRight}, {1440, 500})), 1u);
    EXPECT_EQ(screenUnderPointer(layoutOf({kLaptop}, {500, 0})), std::nullopt);
    EXPECT_EQ(primaryScreen(layout), 1u);
    EXPECT_EQ(primaryScreen(layoutOf({kRight}, {0, 0})), 0u);
    EXPECT_EQ(primaryScreen(layoutOf({}, {0, 0})), std::nullopt);
}

TEST(PanelPlacementTest, GrabbableFrames)
{
    const ScreenLayout layout = layoutOf({kLaptop, kRight}, {0, 0});
    EXPECT_TRUE(frameIsGrabbable(layout, {1320, 0, 500, 190}));   // 120 wide on the laptop
    EXPECT_FALSE(frameIsGrabbable(layout, {1321, 0, 500, 190}));  // 119 on the laptop, none on the right
    EXPECT_FALSE(frameIsGrabbable(layout, {100, 780, 500, 500})); // 95 high under the top panel
    EXPECT_TRUE(frameIsGrabbable(layout, {3240, 200, 500, 500})); // 120 wide on the right screen
    EXPECT_FALSE(frameIsGrabbable(layout, {3241, 200, 500, 500}));
}

TEST(PanelPlacementTest, Sizes)
{
    PanelSettings settings = recordDefaults<PanelSettings>();
    settings.windowWidth = 400;
    settings.windowHeight = 300;
    settings.previewVisible = true;
    EXPECT_EQ(openingSize(settings), (PanelSize{560, 360}));
    settings.previewVisible = false;
    EXPECT_EQ(openingSize(settings), (PanelSize{400, 300}));
    settings.windowWidth = 300.5;
    settings.windowHeight = 200;
    EXPECT_EQ(openingSize(settings), (PanelSize{301, 300}));

    EXPECT_EQ(savedSize({1500, 1000}), (PanelSize{1280, 900}));
    EXPECT_EQ(savedSize({640.4, 480.6}), (PanelSize{640, 481}));
    EXPECT_EQ(savedSize({100, 100}), (PanelSize{200, 300}));
    EXPECT_EQ(savedSize({0, 480}), std::nullopt);
    EXPECT_EQ(savedSize({640, -1}), std::nullopt);

    settings.windowHeight = 640;
    settings.listWidth = 340;
    settings.previewVisible = true;
    EXPECT_EQ(previewToggleSize(settings), (PanelSize{1020, 640}));
    settings.listWidth = 500;
    EXPECT_EQ(previewToggleSize(settings), (PanelSize{1280, 640}));
    settings.listWidth = 340;
    settings.previewVisible = false;
    EXPECT_EQ(previewToggleSize(settings), (PanelSize{340, 640}));

    EXPECT_EQ(pulledBackX({1000, 50, 1020, 640}, kLaptop.visibleFrame), 420);
    EXPECT_EQ(pulledBackX({-30, 50, 600, 640}, kLaptop.visibleFrame), 0);
    EXPECT_EQ(pulledBackX({0, 50, 2000, 640}, kLaptop.visibleFrame), 0);
    EXPECT_FALSE(sizeDiffers({640, 480}, {640.5, 479.5}));
    EXPECT_TRUE(sizeDiffers({640, 480}, {640.6, 480}));
}

TEST(PanelPlacementTest, QtCoordinatesMeetAtThePrimaryScreensBottomLeft)
{
    // Qt: the primary screen at (0, 0) 1440 × 900; a second screen to its right, top-aligned.
    const QRectF primary(0, 0, 1440, 900);
    EXPECT_EQ(screen_coordinates::fromQt(QRectF(0, 0, 1440, 900), primary), (PanelRect{0, 0, 1440, 900}));
    EXPECT_EQ(screen_coordinates::fromQt(QRectF(1440, -180, 1920, 1080), primary),
              (PanelRect{1440, 0, 1920, 1080}));
    EXPECT_EQ(screen_coordinates::fromQt(QRectF(100, 50, 960, 640), primary),
              (PanelRect{100, 210, 960, 640}));
    EXPECT_EQ(screen_coordinates::toQt(PanelRect{100, 210, 960, 640}, primary), QRectF(100, 50, 960, 640));
    EXPECT_EQ(screen_coordinates::fromQt(QPointF(10, 0), primary), (PanelPoint{10, 900}));
    EXPECT_EQ(screen_coordinates::toQt(PanelPoint{10, 900}, primary), QPointF(10, 0));
    // A primary screen that Qt does not put at its origin.
    const QRectF shifted(1920, 100, 1440, 900);
    EXPECT_EQ(screen_coordinates::fromQt(QRectF(1920, 100, 10, 10), shifted), (PanelRect{0, 890, 10, 10}));
    EXPECT_EQ(screen_coordinates::toQt(PanelRect{0, 890, 10, 10}, shifted), QRectF(1920, 100, 10, 10));
}

} // namespace tulvo::placement_testing
