#include "portability/HistoryExportFilter.h"

#include <vector>

namespace tulvo {

std::optional<CategoryRule> HistoryExportFilter::categoryRule() const
{
    std::vector<CategoryPredicate> predicates;
    if (const auto* lastDays = std::get_if<LastDays>(&range))
        predicates.push_back(CategoryPredicate::dateRange(DateRangeRule::lastDays(lastDays->days)));
    if (kinds && !kinds->empty())
        predicates.push_back(CategoryPredicate::kind(std::vector<ClipKind>(kinds->begin(), kinds->end())));
    if (predicates.empty()) return std::nullopt;
    return CategoryRule{CategoryRule::Combinator::all, std::move(predicates)};
}

} // namespace tulvo
