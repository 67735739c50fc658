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

std::optional<std::vector<FilterCategory>> movingOffsets(const std::vector<FilterCategory>& categories,
                                                         const std::set<int>& from, int to)
{
    const int count = static_cast<int>(categories.size());
    if (to < 0 || to > count) return std::nullopt;
    if (std::ranges::any_of(from, [count](int offset) { return offset < 0 || offset >= count; }))
        return std::nullopt;
    std::vector<FilterCategory> before;
    std::vector<FilterCategory> moved;
    std::vector<FilterCategory> after;
    for (int offset = 0; offset < count; ++offset) {
        const FilterCategory& category = categories[static_cast<std::size_t>(offset)];
        if (from.contains(offset))
            moved.push_back(category);
        else if (offset < to)
            before.push_back(category);
        else
            after.push_back(category);
    }
    before.insert(before.end(), moved.begin(), moved.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

} // namespace tulvo::CategoryOrder
