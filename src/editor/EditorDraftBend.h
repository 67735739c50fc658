#pragma once

// The bend an arrow or a leader takes while it is drawn. The drag's bend gesture decides the bend
// asked for; the bend shown on the draft eases towards it on the main queue, one step every
// DraftBendEasing::kStepInterval, and lands on it when the draft is finished. The annotation editor
// and live drawing each keep one for their draft, which they name through `draft`; which kinds bend
// while drawn is the surface's rule. Main thread only; the easing runs bound to the owner's lifetime
// and stops by itself once there is no bending draft.

#include "annotation/AnnotationKind.h"
#include "annotation/Coordinates.h"
#include "annotation/SegmentCurve.h"
#include "core/Clock.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
class Lifetime;
class MainQueue;
} // namespace tulvo

namespace tulvo::editor {

class EditingHost;

class EditorDraftBend {
public:
    struct Rules {
        // The draft kinds whose bend is shown eased.
        std::vector<annotation::AnnotationKind::Case> bendingKinds;
    };

    // `draft` names the element being drawn, none while nothing is drawn.
    EditorDraftBend(EditingHost& host, std::shared_ptr<MainQueue> queue, const Lifetime& owner, Rules rules,
                    std::function<std::optional<QUuid>()> draft);
    EditorDraftBend(const EditorDraftBend&) = delete;
    EditorDraftBend& operator=(const EditorDraftBend&) = delete;

    // A new draft starts at `at`: the gesture starts over, the bend is straight and no easing runs.
    void reset(annotation::Point at);
    // The bend the drag asks of the chord from `from` to `to` with the pointer at `current`; with
    // `constrained` none, and the gesture starts over from the pointer.
    double askedBend(annotation::Point from, annotation::Point to, annotation::Point current,
                     bool constrained);
    // Eases from the bend shown towards `target`; the bend to show now.
    double aim(double target);
    // Stops the easing and puts the asked bend on the draft.
    void finish();
    // Stops the easing where it is.
    void stop();

    // Whether a draft of `kind` bends while drawn here.
    bool bends(annotation::AnnotationKind::Case kind) const;

    const annotation::DraftBendEasing& easing() const { return m_easing; }
    bool isEasing() const { return m_easingRuns; }

private:
    // The draft while it exists and is of a bending kind.
    std::optional<QUuid> bendingDraft() const;
    void show(const QUuid& draft, double curvature);
    void scheduleStep();
    void step();

    EditingHost& m_host;
    std::shared_ptr<MainQueue> m_queue;
    const Lifetime& m_owner;
    Rules m_rules;
    std::function<std::optional<QUuid>()> m_draft;
    annotation::DraftBendGesture m_gesture;
    annotation::DraftBendEasing m_easing;
    Cancellable m_pendingStep;
    bool m_easingRuns = false;
};

} // namespace tulvo::editor
