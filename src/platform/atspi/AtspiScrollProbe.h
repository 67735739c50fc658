#pragma once

// Reading the position of another application's scroll area over AT-SPI, for the scrolling
// capture's position probe: the element at a point (found as the element detector finds it), its
// parents, a scroll pane's vertical scroll bar and that bar's value as a fraction of its range.
//
// Threads: every call to an application runs on the AtspiThread given, with the time-outs below;
// elements are released there too.

#include "platform/ScrollBarAccess.h"

#include <memory>

namespace tulvo {

class AtspiThread;
class SystemPermissionPlatform;

class AtspiScrollProbe final : public ScrollBarAccess {
public:
    // How long finding the element and walking up from it may take per call: a busy application
    // must not hold the scroll capture's probe up for long.
    static constexpr int kApplicationTimeoutMilliseconds = 250;
    // How long one read of the scroll bar may take; the automatic loop reads it every step.
    static constexpr int kScrollBarTimeoutMilliseconds = 150;

    // `thread` must outlive the probe and every element it hands out.
    AtspiScrollProbe(AtspiThread& thread, std::shared_ptr<SystemPermissionPlatform> permissions);

    // Whether the accessibility bus answers.
    bool isAvailable() override;
    void post(std::function<void()> job) override;
    std::shared_ptr<AccessibleScrollElement> elementAt(std::int32_t pid, QPoint point) override;

private:
    AtspiThread& m_thread;
    std::shared_ptr<SystemPermissionPlatform> m_permissions;
};

} // namespace tulvo
