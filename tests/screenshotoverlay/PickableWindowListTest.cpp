#include "screenshotoverlay/PickableWindowList.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::pickable_window_list_test {

// The overlay covers a second display of 1280 by 720 to the right of a first of 1920 by 1080.
PickableWindowList::Context secondDisplay()
{
    return PickableWindowList::Context{.overlayFrame = QRectF(1920, 0, 1280, 720),
                                       .ownPID = 42,
                                       .ownPickableWindows = {500},
                                       .displays = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 720)}};
}

WindowDescription window(std::int64_t number, QRectF bounds)
{
    return WindowDescription{.layer = WindowLevel::normal,
                             .ownerPID = 7,
                             .number = number,
                             .alpha = 1.0,
                             .bounds = bounds,
                             .title = QString()};
}

TEST(PickableWindowList, WindowsComeInTheOverlaysCoordinatesCutToItsDisplay)
{
    const WindowList list{window(100, QRectF(2000, 100, 400, 300)), window(101, QRectF(1800, 100, 400, 300))};
    EXPECT_EQ(
        PickableWindowList::pickableWindows(list, secondDisplay()),
        (std::vector<PickableWindow>{
            {.id = 100, .pid = 7, .rect = QRectF(80, 100, 400, 300), .fullRect = QRectF(80, 100, 400, 300)},
            {.id = 101, .pid = 7, .rect = QRectF(0, 100, 280, 300), .fullRect = QRectF(-120, 100, 400, 300)},
        }));
}

TEST(PickableWindowList, WithoutItsOwnProcessNoWindowIsToldApartAsTheProgramsOwn)
{
    PickableWindowList::Context context = secondDisplay();
    context.ownPID.reset();
    WindowDescription own = window(501, QRectF(2000, 100, 400, 300));
    own.ownerPID = 42;
    EXPECT_EQ(PickableWindowList::pickableWindows({own}, context).size(), 1u);
}

TEST(PickableWindowList, OnlyWindowsThatCanBeCapturedAreOffered)
{
    struct Case {
        const char* what;
        WindowDescription window;
        bool offered;
    };
    const auto with = [](auto change) {
        WindowDescription w = window(100, QRectF(2000, 100, 400, 300));
        change(w);
        return w;
    };
    const std::vector<Case> cases{
        {"a normal window", with([](auto&) {}), true},
        {"12 pixels on the display", window(100, QRectF(1800, 100, 132, 300)), true},
        {"10 pixels on the display", window(100, QRectF(1800, 100, 130, 300)), false},
        {"11 pixels high on the display", window(100, QRectF(2000, 709, 300, 300)), false},
        {"on the other display", window(100, QRectF(100, 100, 400, 300)), false},
        {"no layer", with([](auto& w) { w.layer.reset(); }), false},
        {"the desktop", with([](auto& w) { w.layer = WindowLevel::desktop; }), false},
        {"a pop-up menu", with([](auto& w) { w.layer = WindowLevel::popUpMenu; }), true},
        {"a floating window over 90% of a display", with([](auto& w) {
             w.layer = WindowLevel::floating;
             w.bounds = QRectF(1920, 0, 1152, 648);
         }),
         false},
        {"a floating window just under 90% of a display", with([](auto& w) {
             w.layer = WindowLevel::floating;
             w.bounds = QRectF(1920, 0, 1151, 720);
         }),
         true},
        {"the screen saver", with([](auto& w) { w.layer = WindowLevel::screenSaver; }), false},
        {"no owner", with([](auto& w) { w.ownerPID.reset(); }), false},
        {"no alpha", with([](auto& w) { w.alpha.reset(); }), true},
        {"alpha 0.06", with([](auto& w) { w.alpha = 0.06; }), true},
        {"alpha 0.05", with([](auto& w) { w.alpha = 0.05; }), false},
        {"alpha 0.04", with([](auto& w) { w.alpha = 0.04; }), false},
        {"no number", with([](auto& w) { w.number.reset(); }), false},
        {"a negative number", with([](auto& w) { w.number = -1; }), false},
        {"the largest number", with([](auto& w) { w.number = 4294967295LL; }), true},
        {"a number past 32 bits", with([](auto& w) { w.number = 4294967296LL; }), false},
        {"our own pickable window", with([](auto& w) {
             w.ownerPID = 42;
             w.number = 500;
         }),
         true},
        {"our own other window", with([](auto& w) {
             w.ownerPID = 42;
             w.number = 501;
         }),
         false},
        {"no bounds", with([](auto& w) { w.bounds.reset(); }), false},
        {"a floating window over 95% of a display", with([](auto& w) {
             w.layer = WindowLevel::floating;
             w.bounds = QRectF(1920, 0, 1216, 684);
         }),
         false},
        {"a normal full-screen window", with([](auto& w) { w.bounds = QRectF(1920, 0, 1280, 720); }), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickableWindowList::pickableWindows({c.window}, secondDisplay()).size(),
                  c.offered ? 1u : 0u)
            << c.what;
    }
}

} // namespace tulvo::pickable_window_list_test
