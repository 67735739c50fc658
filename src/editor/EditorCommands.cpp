// The commands on the selection as a whole: select all and clear, delete, nudge, duplicate, the
// element clipboard, undo and redo, the colour cycle and the drawing order.

#include "editor/AnnotationEditorController.h"

#include "annotation/AnnotationTool.h"
#include "editor/AnnotationElementClipboard.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace edit_commands {

// Where a duplicate or a paste lands from its original, in image pixels.
constexpr Size kCopyOffset{16, 16};
// Palette colours this close in each of red, green and blue count as the shown colour.
constexpr double kColorMatchTolerance = 0.02;

// Mosaic, blur and magnifier regions stay below every other annotation.
bool isEffect(const AnnotationElement& element)
{
    return element.kind.isRegionEffect();
}

bool sameColor(const RGBAColor& a, const RGBAColor& b)
{
    return std::abs(a.red - b.red) < kColorMatchTolerance &&
           std::abs(a.green - b.green) < kColorMatchTolerance &&
           std::abs(a.blue - b.blue) < kColorMatchTolerance;
}

} // namespace edit_commands

void AnnotationEditorController::selectAll()
{
    const std::vector<AnnotationElement>& elements = document->elements;
    if (elements.empty()) return;
    const AnnotationElement top = elements.back();
    std::set<QUuid> others;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i)
        others.insert(elements[i].id);
    selectedID = top.id;
    coSelectedIDs = std::move(others);
    m_style.syncStyleControls(top);
    notifyChange();
}

void AnnotationEditorController::clearSelection()
{
    if (!selectedID().has_value() && coSelectedIDs->empty()) return;
    selectedID = std::nullopt;
    coSelectedIDs = std::set<QUuid>{};
    notifyChange();
}

void AnnotationEditorController::deleteSelected()
{
    const std::vector<QUuid> listed = allSelectedIDs();
    const std::set<QUuid> ids(listed.begin(), listed.end());
    if (ids.empty()) return;
    const auto selected = [&](const AnnotationElement& element) { return ids.contains(element.id); };
    if (std::ranges::none_of(document->elements, selected)) return;

    const AnnotationSnapshot baseline = document->snapshot();
    document.modify([&](AnnotationDocument& d) { std::erase_if(d.elements, selected); });
    selectedID = std::nullopt;
    coSelectedIDs = std::set<QUuid>{};
    m_undo.record(baseline);
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::nudgeSelected(double dx, double dy)
{
    std::vector<QUuid> ids;
    for (const QUuid& id : allSelectedIDs())
        if (elementIndex(id)) ids.push_back(id);
    if (ids.empty()) return;

    transientChange([&] {
        document.modify([&](AnnotationDocument& d) {
            for (const QUuid& id : ids) {
                const auto found = std::ranges::find(d.elements, id, &AnnotationElement::id);
                if (found == d.elements.end()) continue;
                AnnotationStyle& style = found->style;
                if (found->kind.kind() == annotation::AnnotationKind::Case::watermark) {
                    const Size offset = style.watermarkOffset;
                    style.watermarkOffset =
                        m_transforms.clampWatermarkOffset({offset.width + dx, offset.height + dy});
                    continue;
                }
                found->geometry = annotation::ToolDraft::translate(found->geometry, {dx, dy});
                // As with a pointer move: the bend points of a stroke go along, while a callout's
                // leader tip (and the bends of its leader) stay where they point.
                if (style.midPoints && found->geometry.kind() != annotation::Geometry::Case::point)
                    for (Point& point : *style.midPoints)
                        point = point + Point{dx, dy};
            }
        });
    });
    notifyChange();
}

void AnnotationEditorController::duplicateSelected()
{
    if (!selectedID().has_value()) return;
    const std::optional<AnnotationElement> original = element(*selectedID());
    if (!original) return;

    const AnnotationSnapshot baseline = document->snapshot();
    AnnotationElement copy = AnnotationElementClipboard::translated(*original, edit_commands::kCopyOffset);
    copy.id = QUuid::createUuid();
    insertRespectingZOrder(copy);
    selectedID = copy.id;
    m_undo.record(baseline);
    refreshUndoFlags();
    notifyChange();
}

bool AnnotationEditorController::canCopySelected() const
{
    return m_services.elementClipboard && m_services.clipboard && element(selectedID()).has_value();
}

bool AnnotationEditorController::copySelected()
{
    if (!canCopySelected()) return false;
    m_services.elementClipboard->copy({*element(selectedID())}, *m_services.clipboard);
    return true;
}

bool AnnotationEditorController::cutSelected()
{
    const bool copied = copySelected();
    if (copied) deleteSelected();
    return copied;
}

bool AnnotationEditorController::pasteElement()
{
    if (!m_services.elementClipboard) return false;
    const std::vector<AnnotationElement> pasted =
        m_services.elementClipboard->take(edit_commands::kCopyOffset);
    if (pasted.empty()) return false;

    const AnnotationSnapshot baseline = document->snapshot();
    for (const AnnotationElement& element : pasted)
        insertRespectingZOrder(element);
    selectedID = pasted.back().id;
    m_undo.record(baseline);
    refreshUndoFlags();
    notifyChange();
    return true;
}

void AnnotationEditorController::performUndo()
{
    stepThroughHistory(false);
}

void AnnotationEditorController::performRedo()
{
    stepThroughHistory(true);
}

void AnnotationEditorController::stepThroughHistory(bool forward)
{
    commitColorGesture();
    const AnnotationSnapshot current = document->snapshot();
    const std::optional<AnnotationSnapshot> restored = forward ? m_undo.redo(current) : m_undo.undo(current);
    if (!restored) return;
    document.modify([&](AnnotationDocument& d) { d.apply(*restored); });
    selectedID = std::nullopt;
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::cycleColor(bool backward)
{
    const std::vector<RGBAColor> palette = m_style.availableColors();
    if (palette.empty()) return;
    const std::size_t n = palette.size();
    const auto shown = std::ranges::find_if(
        palette, [&](const RGBAColor& c) { return edit_commands::sameColor(c, m_style.strokeColor); });
    std::size_t next = 0;
    if (shown != palette.end()) {
        const auto i = static_cast<std::size_t>(shown - palette.begin());
        next = backward ? (i + n - 1) % n : (i + 1) % n;
    }
    const RGBAColor color = palette[next];
    m_style.strokeColor = color;
    m_style.applyStyleToSelection([color](AnnotationElement& element) { element.style.strokeColor = color; });
    m_style.persistDefaults();
}

void AnnotationEditorController::changeSelectionLayer(bool forward, bool toEdge)
{
    if (toEdge) {
        moveSelectedToEdge(forward);
    } else {
        moveSelected(forward);
    }
}

void AnnotationEditorController::moveSelected(bool forward)
{
    if (!selectedID().has_value()) return;
    const std::optional<std::size_t> index = elementIndex(*selectedID());
    if (!index) return;
    const std::vector<AnnotationElement>& elements = document->elements;
    if (forward ? *index + 1 >= elements.size() : *index == 0) return;
    const std::size_t target = forward ? *index + 1 : *index - 1;
    if (edit_commands::isEffect(elements[*index]) != edit_commands::isEffect(elements[target])) return;

    const AnnotationSnapshot baseline = document->snapshot();
    document.modify([&](AnnotationDocument& d) { std::swap(d.elements[*index], d.elements[target]); });
    m_undo.record(baseline);
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::moveSelectedToEdge(bool front)
{
    if (!selectedID().has_value()) return;
    const std::optional<std::size_t> index = elementIndex(*selectedID());
    if (!index) return;
    const std::vector<AnnotationElement>& elements = document->elements;
    const bool effect = edit_commands::isEffect(elements[*index]);
    std::optional<std::size_t> target;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (edit_commands::isEffect(elements[i]) != effect) continue;
        if (!target || front) target = i;
        if (!front) break;
    }
    if (*target == *index) return;

    const AnnotationSnapshot baseline = document->snapshot();
    document.modify([&](AnnotationDocument& d) {
        AnnotationElement moving = std::move(d.elements[*index]);
        d.elements.erase(d.elements.begin() + static_cast<std::ptrdiff_t>(*index));
        d.elements.insert(d.elements.begin() + static_cast<std::ptrdiff_t>(*target), std::move(moving));
    });
    m_undo.record(baseline);
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::insertRespectingZOrder(const AnnotationElement& element)
{
    document.modify([&](AnnotationDocument& d) {
        if (!edit_commands::isEffect(element)) {
            d.elements.push_back(element);
            return;
        }
        const auto lastEffect =
            std::ranges::find_if(d.elements.rbegin(), d.elements.rend(), edit_commands::isEffect);
        // Right above the topmost effect region, or at the very bottom when there is none.
        d.elements.insert(lastEffect.base(), element);
    });
}

} // namespace tulvo::editor
