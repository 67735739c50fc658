#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationTool.h"
#include "annotation/LeaderSupport.h"
#include "annotation/PathSimplify.h"
#include "editor/EditorTool.h"

namespace tulvo {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::Geometry;
using annotation::Point;

void LiveAnnotationCanvas::updateDraft(Point current, bool constrained, bool fromCenter)
{
    if (!m_state.draftID) return;
    AnnotationElement* draft = mutableElement(*m_state.draftID);
    if (!draft) return;

    if (const std::vector<Point>* path = draft->geometry.asPath()) {
        draft->geometry = Geometry::path(editor::extendedStroke(*path, current, constrained));
        m_state.gestureChanged = true;
        return;
    }

    if (draft->kind.kind() == AnnotationKind::Case::stepBadge) {
        const Point middle = annotation::LeaderSupport::center(*draft);
        const double reach = annotation::distance(middle, current);
        const Point tip = constrained ? annotation::ToolDraft::snappedToAngle(
                                            middle, current, annotation::ToolDraft::kSnapStepDegrees,
                                            annotation::ToolDraft::kSnapToleranceDegrees)
                                      : current;
        draft->style.leaderTip = reach >= kMinimumLeaderLength ? std::optional(tip) : std::nullopt;
        m_state.gestureChanged = true;
        return;
    }

    if (!createsElement(tool)) return;
    std::optional<AnnotationElement> reshaped =
        editor::toolDraft(tool, m_state.dragStartImage, current, draft->style, QStringLiteral("1"),
                          constrained, fromCenter, draft->id);
    if (!reshaped) return;
    *draft = std::move(*reshaped);
    m_state.gestureChanged = true;
    if (const Geometry::Segment* segment = draft->geometry.asSegment();
        segment && draft->kind.kind() == AnnotationKind::Case::arrow)
        draft->style.curvature =
            m_draftBend.aim(m_draftBend.askedBend(segment->from, segment->to, current, constrained));
}

void LiveAnnotationCanvas::updateDraftModifiers(bool constrained, bool fromCenter)
{
    if (m_state.dragMode.kind() != DragMode::Case::draft) return;
    updateDraft(m_state.lastDragImage, constrained, fromCenter);
    setNeedsDisplay();
}

void LiveAnnotationCanvas::finishDraft()
{
    m_draftBend.finish();
    AnnotationElement* draft = m_state.draftID ? mutableElement(*m_state.draftID) : nullptr;
    if (draft) {
        // Live drawing keeps a box that is long on one side, such as a thin bar.
        const bool discard =
            annotation::ToolDraft::isTiny(draft->geometry, annotation::ToolDraft::TinyBox::bothSidesShort);
        if (const std::vector<Point>* points = draft->geometry.asPath(); points && !discard) {
            draft->geometry =
                Geometry::path(annotation::PathSimplify::simplify(*points, kStrokeSimplifyTolerance));
            m_state.gestureChanged = true;
        }
        if (discard) {
            // Back to the document before the press: the common tail then records nothing.
            if (m_state.gestureBaseline) m_document.apply(*m_state.gestureBaseline);
            m_state.gestureBaseline.reset();
        } else {
            stampBirthday(draft->id);
        }
    }
    m_state.draftID.reset();
}

} // namespace tulvo
