#include "panelview/CategoryTabActions.h"

#include "panel/CategoryOrder.h"
#include "panel/CategoryTabRules.h"
#include "panel/ClipboardPanelViewModel.h"

namespace tulvo::category_tab_actions {

bool dropAcceptable(const ClipboardPanelViewModel& model, const FilterCategory& category)
{
    return CategoryTabRules::dropAcceptable(model.isDraggingOut(), category.isManual());
}

bool dropClips(ClipboardPanelViewModel& model, const FilterCategory& category)
{
    const std::vector<ClipID> moving = model.state().drag.draggingItemIDs;
    if (!CategoryTabRules::dropTakesClips(model.isDraggingOut(), category.isManual(), !moving.empty()))
        return false;
    model.dragOut().setDragHandledInternally(true);
    model.moveItems(moving, category.id);
    return true;
}

void reorder(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order, int from, int to)
{
    const auto reordered = CategoryOrder::reordered(order, from, to);
    model.categoryEditing().setCategoryOrder(
        CategoryOrder::applyingVisibleOrder(reordered, model.settings().categories));
}

} // namespace tulvo::category_tab_actions
