#pragma once

// How the tab bars reorder the category list when a tab has been dragged. Pure functions.

#include "core/FilterCategory.h"

#include <optional>
#include <set>
#include <vector>

namespace tulvo::CategoryOrder {

// The list with the element at `from` moved to `to` (clamped to the list); an invalid `from` gives
// the list unchanged.
std::vector<FilterCategory> reordered(std::vector<FilterCategory> categories, int from, int to);
// The full list with its visible categories in the order of `visible`; hidden ones keep their
// places, and places left over when `visible` runs out keep their categories.
std::vector<FilterCategory> applyingVisibleOrder(const std::vector<FilterCategory>& visible,
                                                 const std::vector<FilterCategory>& all);
// The list with the elements at `from` moved, in their order, in front of the element that stood at
// `to` (to the end when `to` is the count); none when a position is out of range.
std::optional<std::vector<FilterCategory>> movingOffsets(const std::vector<FilterCategory>& categories,
                                                         const std::set<int>& from, int to);

} // namespace tulvo::CategoryOrder
