#include "panelview/CategoryTabActions.h"

#include "panel/CategoryOrder.h"
#include "panel/CategoryTabRules.h"
#include "panel/ClipboardPanelViewModel.h"

namespace tulvo::category_tab_actions {

namespace {

bool valid(const std::vector<FilterCategory>& order, int index)
{
    return index >= 0 && index < static_cast<int>(order.size());
}

} // namespace

bool dropAcceptable(const ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order, int index)
{
    return valid(order, index) &&
           CategoryTabRules::dropAcceptable(model.isDraggingOut(),
                                            order[static_cast<std::size_t>(index)].isManual());
}

bool dropClips(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order, int index)
{
    if (!valid(order, index)) return false;
    const FilterCategory& category = order[static_cast<std::size_t>(index)];
    const std::vector<ClipID> moving = model.state().drag.draggingItemIDs;
    if (!CategoryTabRules::dropTakesClips(model.isDraggingOut(), category.isManual(), !moving.empty()))
        return false;
    model.dragOut().setDragHandledInternally(true);
    model.moveItems(moving, category.id);
    return true;
}

void commitDrag(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order,
                const std::optional<CategoryTabRules::TabDrag>& drag)
{
    if (!drag || drag->startIndex == drag->targetIndex || !valid(order, drag->startIndex)) return;
    const auto reordered = CategoryOrder::reordered(order, drag->startIndex, drag->targetIndex);
    model.categoryEditing().setCategoryOrder(
        CategoryOrder::applyingVisibleOrder(reordered, model.settings().categories));
}

} // namespace tulvo::category_tab_actions
