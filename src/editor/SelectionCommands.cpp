#include "editor/SelectionCommands.h"

#include "annotation/AnnotationTool.h"
#include "editor/AnnotationElementClipboard.h"

#include <algorithm>
#include <set>

namespace tulvo::editor::SelectionCommands {

using annotation::AnnotationElement;
using annotation::Point;
using annotation::Size;

namespace {

// Mosaic, blur and magnifier regions stay below every other annotation.
bool isEffect(const AnnotationElement& element)
{
    return element.kind.isRegionEffect();
}

std::optional<std::size_t> indexOf(const std::vector<AnnotationElement>& elements, const QUuid& id)
{
    const auto found = std::ranges::find(elements, id, &AnnotationElement::id);
    if (found == elements.end()) return std::nullopt;
    return std::size_t(found - elements.begin());
}

bool moveBlock(std::vector<AnnotationElement>& elements, const std::vector<QUuid>& selected, bool forward,
               bool toEdge)
{
    const std::set<QUuid> chosen(selected.begin(), selected.end());
    std::vector<AnnotationElement> block;
    std::vector<AnnotationElement> others;
    std::vector<std::size_t> blockIndices;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (chosen.contains(elements[index].id)) {
            block.push_back(elements[index]);
            blockIndices.push_back(index);
        } else {
            others.push_back(elements[index]);
        }
    }
    if (block.empty()) return false;

    // Where the block goes among the unselected elements.
    std::size_t position = 0;
    if (toEdge) {
        position = forward ? others.size() : 0;
    } else if (forward) {
        const std::size_t hi = blockIndices.back();
        if (hi + 1 >= elements.size()) return false;
        position = *indexOf(others, elements[hi + 1].id) + 1;
    } else {
        const std::size_t lo = blockIndices.front();
        if (lo == 0) return false;
        position = *indexOf(others, elements[lo - 1].id);
    }
    std::vector<AnnotationElement> reordered = std::move(others);
    reordered.insert(reordered.begin() + std::ptrdiff_t(position), block.begin(), block.end());
    const bool changed =
        !std::ranges::equal(reordered, elements, {}, &AnnotationElement::id, &AnnotationElement::id);
    if (changed) elements = std::move(reordered);
    return changed;
}

bool movePrimary(std::vector<AnnotationElement>& elements, const std::optional<QUuid>& primary, bool forward,
                 bool toEdge)
{
    if (!primary) return false;
    const std::optional<std::size_t> index = indexOf(elements, *primary);
    if (!index) return false;
    const bool effect = isEffect(elements[*index]);
    if (!toEdge) {
        if (forward ? *index + 1 >= elements.size() : *index == 0) return false;
        const std::size_t target = forward ? *index + 1 : *index - 1;
        if (effect != isEffect(elements[target])) return false;
        std::swap(elements[*index], elements[target]);
        return true;
    }
    // The first (to the back) or last (to the front) place of the element's own class.
    std::size_t target = *index;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (isEffect(elements[i]) != effect) continue;
        target = i;
        if (!forward) break;
    }
    if (target == *index) return false;
    AnnotationElement moving = std::move(elements[*index]);
    elements.erase(elements.begin() + std::ptrdiff_t(*index));
    elements.insert(elements.begin() + std::ptrdiff_t(target), std::move(moving));
    return true;
}

} // namespace

bool changeLayer(std::vector<AnnotationElement>& elements, const std::optional<QUuid>& primary,
                 const std::vector<QUuid>& selected, bool forward, bool toEdge, LayerOrder rule)
{
    switch (rule) {
    case LayerOrder::wholeSelectionAsBlock: return moveBlock(elements, selected, forward, toEdge);
    case LayerOrder::primaryKeepingEffectsBelow: return movePrimary(elements, primary, forward, toEdge);
    }
    return false;
}

void insert(std::vector<AnnotationElement>& elements, const AnnotationElement& element, Placement placement)
{
    if (placement == Placement::onTop || !isEffect(element)) {
        elements.push_back(element);
        return;
    }
    const auto lastEffect = std::ranges::find_if(elements.rbegin(), elements.rend(), isEffect);
    // Right above the topmost effect region, or at the very bottom when there is none.
    elements.insert(lastEffect.base(), element);
}

std::vector<QUuid> duplicate(std::vector<AnnotationElement>& elements, const std::optional<QUuid>& primary,
                             const std::vector<QUuid>& selected, DuplicateScope scope, CopiedLeader leader,
                             Placement placement, Size offset)
{
    std::vector<QUuid> chosen;
    if (scope == DuplicateScope::primary) {
        if (primary) chosen.push_back(*primary);
    } else {
        chosen = selected;
    }
    std::vector<AnnotationElement> copies;
    for (const QUuid& id : chosen) {
        const std::optional<std::size_t> index = indexOf(elements, id);
        if (!index) continue;
        const AnnotationElement& original = elements[*index];
        AnnotationElement copy = AnnotationElementClipboard::translated(original, offset);
        if (leader == CopiedLeader::keepsItsTarget) {
            copy.style.leaderTip = original.style.leaderTip;
            // A callout's bends belong to its leader.
            if (original.geometry.kind() == annotation::Geometry::Case::point)
                copy.style.midPoints = original.style.midPoints;
        }
        copy.id = QUuid::createUuid();
        copies.push_back(std::move(copy));
    }
    std::vector<QUuid> ids;
    for (const AnnotationElement& copy : copies) {
        insert(elements, copy, placement);
        ids.push_back(copy.id);
    }
    return ids;
}

bool erase(std::vector<AnnotationElement>& elements, const std::vector<QUuid>& ids)
{
    const std::set<QUuid> doomed(ids.begin(), ids.end());
    return std::erase_if(elements,
                         [&doomed](const AnnotationElement& each) { return doomed.contains(each.id); }) > 0;
}

void nudge(AnnotationElement& element, Point by, Size canvas)
{
    annotation::AnnotationStyle& style = element.style;
    if (element.kind.kind() == annotation::AnnotationKind::Case::watermark) {
        const Size offset = style.watermarkOffset;
        style.watermarkOffset = clampWatermarkOffset({offset.width + by.x, offset.height + by.y}, canvas);
        return;
    }
    element.geometry = annotation::ToolDraft::translate(element.geometry, {by.x, by.y});
    // As with a pointer move: the bend points of a stroke go along, while a callout's leader tip
    // (and the bends of its leader) stay where they point.
    if (style.midPoints && element.geometry.kind() != annotation::Geometry::Case::point)
        for (Point& point : *style.midPoints)
            point = point + by;
}

Size clampWatermarkOffset(Size offset, Size canvas)
{
    const auto clamp = [](double value, double extent) {
        return std::min(extent, std::max(0.0, value + extent / 2)) - extent / 2;
    };
    return {clamp(offset.width, canvas.width), clamp(offset.height, canvas.height)};
}

} // namespace tulvo::editor::SelectionCommands
