#pragma once

// Which clips an export takes: all time or the clips created within the last n days, and all kinds
// or a chosen set of kinds (an empty set means every kind, like none).

#include "core/CategoryRule.h"
#include "core/ClipKind.h"

#include <cstdint>
#include <optional>
#include <set>
#include <variant>

namespace tulvo {

struct HistoryExportFilter {
    struct All {
        bool operator==(const All&) const = default;
    };
    struct LastDays {
        std::int64_t days = 0;
        bool operator==(const LastDays&) const = default;
    };
    using Range = std::variant<All, LastDays>;

    Range range = All{};
    std::optional<std::set<ClipKind>> kinds;

    bool operator==(const HistoryExportFilter&) const = default;

    static HistoryExportFilter all() { return {}; }

    // The rule that selects the filter's clips: every predicate must hold, the date first. None when
    // nothing is restricted.
    std::optional<CategoryRule> categoryRule() const;
};

} // namespace tulvo
