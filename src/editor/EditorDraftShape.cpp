#include "editor/EditorDraftShape.h"

#include "editor/EditorDraftBend.h"
#include "editor/EditorTool.h"

#include "annotation/LeaderSupport.h"
#include "annotation/SelectionHandles.h"

namespace tulvo::editor {

namespace {

using annotation::AnnotationElement;
using annotation::Point;
using KindCase = annotation::AnnotationKind::Case;
namespace ToolDraft = annotation::ToolDraft;

// A text's leader appears once the pointer is this far from the press and outside the text's frame.
constexpr double kTextLeaderMinDrag = 10;

const QString kReshapeDraftLabel = QStringLiteral("1");

Point snapped(Point from, Point to)
{
    return ToolDraft::snappedToAngle(from, to, ToolDraft::kSnapStepDegrees, ToolDraft::kSnapToleranceDegrees);
}

bool hasLeader(const AnnotationElement& draft, const DraftPointer& pointer, Point root, Point leaderEnd,
               const DraftShapeRules& rules)
{
    if (draft.kind.kind() == KindCase::stepBadge) {
        const double reach = annotation::distance(leaderEnd, root);
        return rules.badgeLeaderAtTheLength ? reach >= rules.badgeLeaderMinLength
                                            : reach > rules.badgeLeaderMinLength;
    }
    const annotation::Rect frame = annotation::HandleLayout::textFrameBox(
        annotation::LeaderSupport::bodyRect(draft), draft.style.fontSize);
    return annotation::distance(pointer.current, pointer.start) >= kTextLeaderMinDrag &&
           !frame.contains(pointer.current);
}

} // namespace

AnnotationElement reshapedDraft(AnnotationElement draft, const DraftPointer& pointer,
                                annotation::AnnotationTool fallbackTool, const DraftShapeRules& rules,
                                EditorDraftBend& bend)
{
    const KindCase kind = draft.kind.kind();
    const Point current = pointer.current;

    if ((kind == KindCase::text || kind == KindCase::stepBadge) && draft.geometry.asPoint()) {
        const Point root = annotation::LeaderSupport::center(draft);
        const Point leaderEnd = pointer.constrained ? snapped(root, current) : current;
        const bool leader = hasLeader(draft, pointer, root, leaderEnd, rules);
        if (leader)
            draft.style.leaderTip = leaderEnd;
        else
            draft.style.leaderTip.reset();
        if (bend.bends(kind))
            draft.style.curvature =
                bend.aim(leader ? bend.askedBend(root, leaderEnd, current, pointer.constrained) : 0);
        return draft;
    }

    if (const auto* path = draft.geometry.asPath();
        path && (kind == KindCase::freehand || kind == KindCase::highlighter)) {
        draft.geometry = annotation::Geometry::path(extendedStroke(*path, current, pointer.constrained));
        return draft;
    }

    const annotation::AnnotationTool tool = styleToolFor(kind).value_or(fallbackTool);
    if (const auto reshaped = toolDraft(tool, pointer.start, current, draft.style, kReshapeDraftLabel,
                                        pointer.constrained, pointer.fromCenter, draft.id))
        draft.geometry = reshaped->geometry;
    const auto* segment = draft.geometry.asSegment();
    const bool hasMidPoints = draft.style.midPoints && !draft.style.midPoints->empty();
    if (kind == KindCase::arrow && !hasMidPoints && segment && bend.bends(kind))
        draft.style.curvature =
            bend.aim(bend.askedBend(segment->from, segment->to, current, pointer.constrained));
    return draft;
}

} // namespace tulvo::editor
