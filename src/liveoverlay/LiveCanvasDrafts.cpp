#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationTool.h"
#include "annotation/PathSimplify.h"
#include "editor/EditorDraftShape.h"

namespace tulvo {

using annotation::AnnotationElement;
using annotation::Geometry;
using annotation::Point;

void LiveAnnotationCanvas::updateDraft(Point current, bool constrained, bool fromCenter)
{
    if (!m_state.draftID) return;
    AnnotationElement* draft = mutableElement(*m_state.draftID);
    if (!draft) return;
    *draft = editor::reshapedDraft(*draft,
                                   {.start = m_state.dragStartImage,
                                    .current = current,
                                    .constrained = constrained,
                                    .fromCenter = fromCenter},
                                   tool, {.badgeLeaderMinLength = kMinimumLeaderLength}, m_draftBend);
    m_state.gestureChanged = true;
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
