#include "panel/CategoryOrder.h"

#include <algorithm>

namespace tulvo::CategoryOrder {

std::vector<FilterCategory> reordered(std::vector<FilterCategory> categories, int from, int to)
{
    const int count = static_cast<int>(categories.size());
    if (from < 0 || from >= count) return categories;
    FilterCategory moved = std::move(categories[static_cast<std::size_t>(from)]);
    categories.erase(categories.begin() + from);
    const int target = std::clamp(to, 0, count - 1);
    categories.insert(categories.begin() + target, std::move(moved));
    return categories;
}

std::vector<FilterCategory> applyingVisibleOrder(const std::vector<FilterCategory>& visible,
                                                 const std::vector<FilterCategory>& all)
{
    std::vector<FilterCategory> result;
    result.reserve(all.size());
    auto next = visible.begin();
    for (const FilterCategory& category : all) {
        if (category.isHidden || next == visible.end())
            result.push_back(category);
        else
            result.push_back(*next++);
    }
    return result;
}

} // namespace tulvo::CategoryOrder
