#pragma once

// Decides where the program's own key events enter the input stream, at the moment of posting.
//
// Normally events go in after the session tap, where the program's own key watchers never see
// them. When the keyboard focus is held by an application other than this one and other than the
// one in front (a floating panel of another program, say), they go in at the session tap instead,
// each carrying the routing tag unless its creator tagged it already, so those watchers can skip
// them. Main thread only.

#include "platform/SyntheticEvents.h"
#include "product/BuildTarget.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class SyntheticKeystroke {
public:
    struct Route {
        enum class Kind { focusedPanel, annotatedSessionTap };

        Kind kind = Kind::annotatedSessionTap;
        // The focused application of a focusedPanel route; only printed, not used to deliver.
        std::int32_t processID = 0;

        static Route focusedPanel(std::int32_t pid) { return {Kind::focusedPanel, pid}; }
        static Route annotatedSessionTap() { return {Kind::annotatedSessionTap, 0}; }

        // The identifier counts only on focusedPanel routes.
        bool operator==(const Route& other) const
        {
            return kind == other.kind && (kind != Kind::focusedPanel || processID == other.processID);
        }

        // "focusedPanel(123)" or "annotatedSessionTap".
        QString description() const;
    };

    SyntheticKeystroke(ApplicationControl& applications, EventPosting& posting, BuildTarget target);

    // The route for events posted now.
    Route currentRoute();

    // Posts the key-down event, then the key-up event, on the route; an absent event is skipped.
    void deliver(const std::optional<KeyEvent>& down, const std::optional<KeyEvent>& up, const Route& route);

private:
    // The application holding the keyboard focus, when it may be known and qualifies.
    std::optional<std::int32_t> focusedUIProcessID();

    ApplicationControl& m_applications;
    EventPosting& m_posting;
    BuildTarget m_target;
};

} // namespace tulvo
