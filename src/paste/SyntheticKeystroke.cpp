#include "paste/SyntheticKeystroke.h"

namespace tulvo {

QString SyntheticKeystroke::Route::description() const
{
    if (kind == Kind::focusedPanel) return QStringLiteral("focusedPanel(%1)").arg(processID);
    return QStringLiteral("annotatedSessionTap");
}

SyntheticKeystroke::SyntheticKeystroke(ApplicationControl& applications, EventPosting& posting,
                                       BuildTarget target)
    : applications_(applications), posting_(posting), target_(target)
{
}

std::optional<std::int32_t> SyntheticKeystroke::focusedUIProcessID()
{
    // The store channel may not inspect other applications at all.
    if (target_.channel == BuildChannel::appStore) return std::nullopt;
    if (!applications_.isAccessibilityTrusted()) return std::nullopt;
    const std::optional<std::int32_t> pid = applications_.focusedApplicationProcessID();
    if (!pid || *pid <= 0) return std::nullopt;
    return pid;
}

SyntheticKeystroke::Route SyntheticKeystroke::currentRoute()
{
    const std::optional<std::int32_t> focused = focusedUIProcessID();
    if (!focused) return Route::annotatedSessionTap();
    if (*focused == applications_.ownProcessID()) return Route::annotatedSessionTap();
    const std::optional<RunningApplication> front = applications_.frontmostApplication();
    if (front && front->processID == *focused) return Route::annotatedSessionTap();
    return Route::focusedPanel(*focused);
}

void SyntheticKeystroke::deliver(const std::optional<KeyEvent>& down, const std::optional<KeyEvent>& up,
                                 const Route& route)
{
    for (const std::optional<KeyEvent>* event : {&down, &up}) {
        if (!event->has_value()) continue;
        if (route.kind == Route::Kind::annotatedSessionTap) {
            posting_.post(**event, EventTapLocation::annotatedSession);
            continue;
        }
        KeyEvent tagged = **event;
        if (tagged.userData == 0) tagged.userData = EventTags::routing;
        posting_.post(tagged, EventTapLocation::session);
    }
}

} // namespace tulvo
