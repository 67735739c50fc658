#pragma once

// What both category tab rows (the window's and the bar's) do with the panel's model when clips are
// dropped on a pill or a pill is dragged to a new place.

#include "core/FilterCategory.h"
#include "panel/CategoryTabRules.h"

#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;

namespace category_tab_actions {

// Whether the clips being dragged out of the panel can be dropped on the pill at `index` of the
// shown row `order` (a manual category).
bool dropAcceptable(const ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order,
                    int index);

// Moves the dragged clips into the category of the pill at `index`; false, and nothing moved, when
// the drop takes none.
bool dropClips(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order, int index);

// A pill drag that ended: when it moved the pill to another place, the shown row with that move,
// merged into every category (hidden ones keep their places), is stored.
void commitDrag(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order,
                const std::optional<CategoryTabRules::TabDrag>& drag);

} // namespace category_tab_actions

} // namespace tulvo
