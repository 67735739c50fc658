#pragma once

// One page of the history as the store hands it out, and the keyset position the next page
// continues from.

#include "core/ClipItem.h"
#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

struct ClipPage {
    // The last clip of a page: its last-used time, its id and its search match rank (0 for a clip
    // whose own texts match, 1 for a snippet found by its folder's name, 0 without a search).
    struct Cursor {
        TimePoint lastUsedAt = 0;
        std::int64_t id = 0;
        int rank = 0;

        bool operator==(const Cursor&) const = default;

        // {"lastUsedAt": seconds since 1970, "id": ..., "rank": ...}; always all three keys.
        nlohmann::ordered_json toJson() const;
        // "lastUsedAt" and "id" are required; a missing or null "rank" counts as 0.
        static Decoded<Cursor> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
    };

    std::vector<ClipItem> items; // in display order
    std::optional<Cursor> next;  // none on the last page

    bool operator==(const ClipPage&) const = default;

    static ClipPage empty() { return {}; }
};

} // namespace tulvo
