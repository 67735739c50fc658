#pragma once

// One application of the application filter, identified by its bundle identifier (on Linux the
// application's desktop-entry id, e.g. "org.keepassxc.KeePassXC").

#include "core/ClipItem.h"
#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>

namespace tulvo {

struct BlockedAppEntry {
    QString bundleID;
    // The application's name as found when the entry was made.
    std::optional<QString> name;

    bool operator==(const BlockedAppEntry&) const = default;

    const QString& id() const { return bundleID; }

    // The trimmed name when it has any text, else the bundle identifier.
    QString displayName() const;
    // The same application as a clip's source, so an entry shows and matches like one.
    SourceApp sourceApp() const;

    // Stored form: {"bundleID": ..., "name": ...}, "name" only when present. Reading requires a
    // string "bundleID"; "name" may be missing or null.
    nlohmann::ordered_json toJson() const;
    static Decoded<BlockedAppEntry> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

// Combines the bundle identifier with whether a name is present and, if so, the name.
std::size_t hashValue(const BlockedAppEntry& entry, std::size_t seed = 0);
inline std::size_t qHash(const BlockedAppEntry& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

} // namespace tulvo

template <> struct std::hash<tulvo::BlockedAppEntry> {
    std::size_t operator()(const tulvo::BlockedAppEntry& v) const noexcept { return tulvo::hashValue(v); }
};
