// The canvas's side of its context menu: what a right click offers (the context, after the host said
// what it offers) and carrying out the chosen row, editing rows here and the rest by the host.

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveContextMenu.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationElement;
using Case = annotation::AnnotationKind::Case;

namespace {

bool isLetteringKind(Case kind)
{
    const std::optional<annotation::AnnotationTool> maker = LiveTools::making(kind);
    return maker && isLettering(*maker);
}

bool hasLeader(const AnnotationElement& element)
{
    return element.kind.kind() == Case::stepBadge && element.style.leaderTip.has_value();
}

} // namespace

std::optional<LiveContextMenuContext> LiveAnnotationCanvas::beginContextMenu(annotation::Point point)
{
    if (!isDrawingEnabled || !contextMenuHost) return std::nullopt;
    const std::optional<LiveContextMenuEnvironment> environment =
        contextMenuHost->contextMenuEnvironment(*this);
    // No menu: the selection and an open text field stay as they are.
    if (!environment) return std::nullopt;
    // The typed text goes into the document before the menu acts on it.
    if (isEditingText()) commitTextEditing();
    return contextMenuContext(point, *environment);
}

void LiveAnnotationCanvas::endContextMenu()
{
    if (contextMenuHost) contextMenuHost->contextMenuDidClose(*this);
}

LiveContextMenuContext LiveAnnotationCanvas::contextMenuContext(annotation::Point point,
                                                                const LiveContextMenuEnvironment& environment)
{
    const std::optional<QUuid> hit = elementAt(point);
    std::optional<LiveSizePreset> sizePreset;
    LiveContextMenuContext::Target target = LiveContextMenuContext::Target::canvas();
    if (!hit) {
        clearSelection();
        const double base = baseSize(tool);
        const auto pending = m_state.pendingSizes.find(tool);
        const double size = pending != m_state.pendingSizes.end() ? pending->second : base;
        if (createsElement(tool)) sizePreset = matchingSizePreset(size, base);
    } else {
        const std::vector<QUuid> selected = allSelectedIDs();
        // A click on one of several selected elements acts on all of them.
        if (std::ranges::find(selected, *hit) == selected.end()) {
            m_state.selectedID = *hit;
            m_state.coSelectedIDs.clear();
            setNeedsDisplay();
        }
        const std::vector<AnnotationElement> elements = resolvedSelection();
        LiveContextMenuContext::Selection selection;
        selection.count = static_cast<int>(elements.size());
        selection.hasEditableLabel = elements.size() == 1 && isLetteringKind(elements.front().kind.kind());
        selection.hasLeader = std::ranges::any_of(elements, hasLeader);
        selection.hasSizeableStroke = std::ranges::any_of(elements, [](const AnnotationElement& element) {
            return LiveTools::making(element.kind.kind()).has_value();
        });
        target = LiveContextMenuContext::Target::elements(selection);

        const AnnotationElement* decider = m_state.selectedID ? element(*m_state.selectedID) : nullptr;
        if (!decider && !elements.empty()) decider = &elements.front();
        const std::optional<annotation::AnnotationTool> maker =
            decider ? LiveTools::making(decider->kind.kind()) : std::nullopt;
        // Texts and badges are measured by their font size against the canvas's, strokes by their
        // width against their tool's default.
        if (maker)
            sizePreset = matchingSizePreset(
                isLettering(*maker) ? decider->style.fontSize : decider->style.lineWidth, baseSize(*maker));
    }
    return {target, tool, m_state.currentColor, sizePreset, hasStrokes(), canUndo(), canRedo(), environment};
}

void LiveAnnotationCanvas::perform(const LiveContextMenuAction& action)
{
    using Kind = LiveContextMenuAction::Kind;
    switch (action.kind()) {
    case Kind::color:
    case Kind::tool:
    case Kind::backdrop:
    case Kind::effect:
    case Kind::snapshot:
    case Kind::toggleMagnifier:
    case Kind::passthrough:
    case Kind::exitPresentation:
    case Kind::resetToolbarPosition:
    case Kind::toggleScope:
        if (contextMenuHost) contextMenuHost->perform(action, *this);
        return;
    case Kind::size:
        if (const auto preset = action.sizePreset()) applySize(*preset);
        return;
    case Kind::undo: undo(); return;
    case Kind::redo: redo(); return;
    case Kind::clearScreen: clear(); return;
    case Kind::editLabel: {
        const AnnotationElement* primary = m_state.selectedID ? element(*m_state.selectedID) : nullptr;
        if (!primary) return;
        // The editors may change the document: they get a copy.
        const AnnotationElement existing = *primary;
        if (existing.kind.kind() == Case::stepBadge)
            beginBadgeEditing(existing);
        else if (existing.kind.kind() == Case::text)
            beginTextEditing(existing);
        return;
    }
    case Kind::removeLeader: removeSelectedLeaders(); return;
    case Kind::duplicate:
        duplicateSelection();
        notifyDocumentChange();
        return;
    case Kind::bringToFront: changeSelectionLayer(true, true); return;
    case Kind::sendToBack: changeSelectionLayer(false, true); return;
    case Kind::deleteSelection: deleteSelection(); return;
    case Kind::deselect: clearSelection(); return;
    }
}

void LiveAnnotationCanvas::removeSelectedLeaders()
{
    const std::vector<AnnotationElement> selection = resolvedSelection();
    if (std::ranges::none_of(selection, hasLeader)) return;
    m_selectionCommands.restyle([](AnnotationElement& badge) {
        if (!hasLeader(badge)) return;
        badge.style.leaderTip.reset();
        badge.style.curvature = 0;
        badge.style.leaderWidth.reset();
    });
    notifyDocumentChange();
}

} // namespace tulvo
