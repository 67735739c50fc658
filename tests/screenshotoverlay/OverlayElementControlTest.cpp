#include "screenshotoverlay/OverlayElementControl.h"

#include "OverlayStateFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::overlay_element_control_test {

using overlay_testing::FakeElementMode;

TEST(OverlayElementControl, ElementModeMayStartOnceCtrlWasSeenReleased)
{
    struct Case {
        const char* what;
        bool heldAtStart;
        std::vector<bool> controlSeen;
        bool mayEnter;
    };
    const std::vector<Case> cases{
        {"Ctrl up at the start", false, {}, true},
        {"Ctrl down from the shortcut", true, {}, false},
        {"still down", true, {true, true}, false},
        {"released once", true, {false}, true},
        {"released and pressed again", true, {false, true}, true},
    };
    for (const Case& c : cases) {
        FakeElementMode mode;
        OverlayElementControl control(c.heldAtStart);
        control.setElementMode(&mode);
        for (const bool held : c.controlSeen)
            control.controlSeen(held);
        EXPECT_EQ(control.mayEnter(), c.mayEnter) << c.what;
        EXPECT_EQ(control.controlHeld(), c.controlSeen.empty() ? c.heldAtStart : c.controlSeen.back())
            << c.what;
    }
}

TEST(OverlayElementControl, WhatElementModeShowsCountsOnlyWhileItIsOn)
{
    OverlayElementControl control(false);
    EXPECT_FALSE(control.mayEnter()) << "no element mode";
    EXPECT_FALSE(control.isActive());

    FakeElementMode mode;
    mode.chain = {QRectF(10, 10, 20, 20)};
    mode.permissionMissing = true;
    control.setElementMode(&mode);
    EXPECT_FALSE(control.picked());
    EXPECT_FALSE(control.needsPermission());
    EXPECT_TRUE(control.hasChain());

    mode.active = true;
    EXPECT_FALSE(control.mayEnter()) << "already on";
    EXPECT_EQ(control.picked(), QRectF(10, 10, 20, 20));
    EXPECT_TRUE(control.needsPermission());
}

} // namespace tulvo::overlay_element_control_test
