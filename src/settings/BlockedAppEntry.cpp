#include "settings/BlockedAppEntry.h"

#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

namespace tulvo {

QString BlockedAppEntry::displayName() const
{
    if (name) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return bundleID;
}

SourceApp BlockedAppEntry::sourceApp() const
{
    return SourceApp{bundleID, name};
}

nlohmann::ordered_json BlockedAppEntry::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["bundleID"] = coding::utf8(bundleID);
    if (name) json["name"] = coding::utf8(*name);
    return json;
}

Decoded<BlockedAppEntry> BlockedAppEntry::fromJson(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());
    auto bundleID = coding::requireString(json, "bundleID", path);
    if (!bundleID) return std::unexpected(bundleID.error());
    auto name = coding::optionalString(json, "name", path);
    if (!name) return std::unexpected(name.error());
    return BlockedAppEntry{std::move(*bundleID), std::move(*name)};
}

std::size_t hashValue(const BlockedAppEntry& entry, std::size_t seed)
{
    seed = hashing::mix(seed, entry.bundleID);
    return hashing::mix(seed, entry.name);
}

} // namespace tulvo
