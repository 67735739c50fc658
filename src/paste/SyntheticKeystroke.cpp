#include "paste/SyntheticKeystroke.h"

namespace tulvo {

QString SyntheticKeystroke::Route::description() const
{
    if (kind == Kind::focusedPanel) return QStringLiteral("focusedPanel(%1)").arg(processID);
    return QStringLiteral("annotatedSessionTap");
}

SyntheticKeystroke::SyntheticKeystroke(ApplicationControl& applications, EventPosting& posting,
                                       BuildTarget target)
    : m_applications(applications), m_posting(posting), m_target(target)
{
}

std::optional<std::int32_t> SyntheticKeystroke::focusedUIProcessID()
{
    // The store channel may not inspect other applications at all.
    if (m_target.channel == BuildChannel::appStore) return std::nullopt;
    if (!m_applications.isAccessibilityTrusted()) return std::nullopt;
    const std::optional<std::int32_t> pid = m_applications.focusedApplicationProcessID();
    if (!pid || *pid <= 0) return std::nullopt;
    return pid;
}

SyntheticKeystroke::Route SyntheticKeystroke::currentRoute()
{
    const std::optional<std::int32_t> focused = focusedUIProcessID();
    if (!focused) return Route::annotatedSessionTap();
    if (*focused == m_applications.ownProcessID()) return Route::annotatedSessionTap();
    const std::optional<RunningApplication> front = m_applications.frontmostApplication();
    if (front && front->processID == *focused) return Route::annotatedSessionTap();
    return Route::focusedPanel(*focused);
}

void SyntheticKeystroke::deliver(const std::optional<KeyEvent>& down, const std::optional<KeyEvent>& up,
                                 const Route& route)
{
    for (const std::optional<KeyEvent>* event : {&down, &up}) {
        if (!event->has_value()) continue;
        if (route.kind == Route::Kind::annotatedSessionTap) {
            m_posting.post(**event, EventTapLocation::annotatedSession);
            continue;
        }
        KeyEvent tagged = **event;
        if (tagged.userData == 0) tagged.userData = EventTags::routing;
        m_posting.post(tagged, EventTapLocation::session);
    }
}

} // namespace tulvo
