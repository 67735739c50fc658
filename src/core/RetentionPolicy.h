#pragma once

// How much history is kept: a count of clips and an age, both applied by pruning, and a byte cap
// that bounds only the downloaded files of synced clips.

#include "DecodingError.h"
#include "KeyedCaseCoding.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

struct RetentionPolicy {
    enum class Count { n100, n500, n2000, unlimited };
    enum class Age { d1, d7, d30, d90, forever };

    static constexpr std::int64_t kDefaultAttachmentByteCap = std::int64_t{1} << 30; // 1 GiB

    Count count = Count::unlimited;
    Age age = Age::forever;
    std::int64_t attachmentByteCap = kDefaultAttachmentByteCap;

    bool operator==(const RetentionPolicy&) const = default;

    // Keeps everything: unlimited count, no age limit, 1 GiB of downloaded files.
    static RetentionPolicy standard() { return {Count::unlimited, Age::forever, kDefaultAttachmentByteCap}; }

    // The settings' history limit (100, 500, 2000, else unlimited) and retention days (7, 30, 90,
    // else forever), with the standard byte cap.
    static RetentionPolicy fromSettings(std::int64_t historyLimit, std::int64_t retentionDays);

    // Shorthands for limit(count) and seconds(age).
    std::optional<std::int64_t> limit() const;
    std::optional<double> seconds() const;

    nlohmann::ordered_json toJson() const;
    static Decoded<RetentionPolicy> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

// Number of clips kept; none for unlimited.
std::optional<std::int64_t> limit(RetentionPolicy::Count count);
// Greatest age in seconds; none for forever.
std::optional<double> seconds(RetentionPolicy::Age age);

std::size_t hashValue(const RetentionPolicy& policy, std::size_t seed = 0);
inline std::size_t qHash(const RetentionPolicy& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

} // namespace tulvo

template <> struct std::hash<tulvo::RetentionPolicy> {
    std::size_t operator()(const tulvo::RetentionPolicy& v) const noexcept { return tulvo::hashValue(v); }
};
