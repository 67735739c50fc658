#pragma once

// The translation cards' desktop for tests: screens, pointer and the active-window answer set by the
// test.

#include "translationcardview/CardDesktop.h"

namespace tulvo {

class FakeCardDesktop final : public CardDesktop {
public:
    std::vector<CardScreen> screens() const override { return listed; }
    QPointF pointer() const override { return pointerAt; }
    bool ownWindowActive() const override { return ownActive; }

    // One 1440 x 900 screen whose bottom 25 points are a panel (Qt's y-down coordinates).
    std::vector<CardScreen> listed{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    QPointF pointerAt{700, 400};
    bool ownActive = false;
};

} // namespace tulvo
