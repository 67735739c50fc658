#pragma once

// What both category tab rows (the window's and the bar's) do with the panel's model when clips are
// dropped on a pill or a pill is dragged to a new place.

#include "core/FilterCategory.h"

#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;

namespace category_tab_actions {

// Whether the clips being dragged out of the panel can be dropped on `category` (a manual one).
bool dropAcceptable(const ClipboardPanelViewModel& model, const FilterCategory& category);

// Moves the dragged clips into `category`; false, and nothing moved, when the drop takes none.
bool dropClips(ClipboardPanelViewModel& model, const FilterCategory& category);

// The shown row `order` with the pill at `from` moved to `to`, merged into every category (hidden
// ones keep their places) and stored.
void reorder(ClipboardPanelViewModel& model, const std::vector<FilterCategory>& order, int from, int to);

} // namespace category_tab_actions

} // namespace tulvo
