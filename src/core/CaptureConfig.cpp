#include "CaptureConfig.h"

#include "HashMixing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tulvo {

namespace capture_config_detail {

using coding::CodingPath;

nlohmann::ordered_json sortedIdentifiers(const QSet<QString>& identifiers)
{
    std::vector<std::string> sorted;
    sorted.reserve(static_cast<std::size_t>(identifiers.size()));
    for (const QString& identifier : identifiers)
        sorted.push_back(coding::utf8(identifier));
    std::ranges::sort(sorted);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::string& identifier : sorted)
        array.push_back(std::move(identifier));
    return array;
}

Decoded<QSet<QString>> requireIdentifierSet(const nlohmann::json& object, std::string_view key,
                                            const CodingPath& path)
{
    auto array = coding::requireArray(object, key, path);
    if (!array) return std::unexpected(array.error());
    const CodingPath arrayPath = coding::appending(path, key);
    QSet<QString> identifiers;
    std::size_t index = 0;
    for (const nlohmann::json& element : **array) {
        auto identifier = coding::stringValue(element, coding::appending(arrayPath, index++));
        if (!identifier) return std::unexpected(identifier.error());
        identifiers.insert(*identifier);
    }
    return identifiers;
}

// Any JSON number, whole or not.
Decoded<double> requireDouble(const nlohmann::json& object, std::string_view key, const CodingPath& path)
{
    auto value = coding::requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    const nlohmann::json& v = **value;
    if (v.is_number()) return v.get<double>();
    if (v.is_null()) return std::unexpected(coding::valueNotFound(coding::appending(path, key), "double"));
    return std::unexpected(coding::typeMismatch(coding::appending(path, key), "double", v));
}

} // namespace capture_config_detail

bool CaptureConfig::allowsCapture(const std::optional<QString>& bundleID) const
{
    if (isPaused) return false;
    switch (mode) {
    case Mode::whitelist: return bundleID && whitelist.contains(*bundleID);
    case Mode::blacklist: return !bundleID || !blacklist.contains(*bundleID);
    }
    return false;
}

nlohmann::ordered_json CaptureConfig::toJson() const
{
    using namespace capture_config_detail;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["mode"] = coding::utf8(rawName(mode));
    json["blacklist"] = sortedIdentifiers(blacklist);
    json["whitelist"] = sortedIdentifiers(whitelist);
    json["isPaused"] = isPaused;
    json["activeInterval"] = activeInterval;
    json["idleInterval"] = idleInterval;
    json["idleAfter"] = idleAfter;
    json["retentionPolicy"] = retentionPolicy.toJson();
    return json;
}

Decoded<CaptureConfig> CaptureConfig::fromJson(const nlohmann::json& json, const coding::CodingPath& path)
{
    using namespace capture_config_detail;
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());

    CaptureConfig config;
    auto modeText = coding::requireString(json, "mode", path);
    if (!modeText) return std::unexpected(modeText.error());
    const auto parsedMode = fromRaw<Mode>(*modeText);
    if (!parsedMode) {
        return std::unexpected(coding::dataCorrupted(coding::appending(path, "mode"),
                                                     "Cannot initialize Mode from invalid String value " +
                                                         coding::utf8(*modeText)));
    }
    config.mode = *parsedMode;

    auto blacklistSet = requireIdentifierSet(json, "blacklist", path);
    if (!blacklistSet) return std::unexpected(blacklistSet.error());
    config.blacklist = std::move(*blacklistSet);
    auto whitelistSet = requireIdentifierSet(json, "whitelist", path);
    if (!whitelistSet) return std::unexpected(whitelistSet.error());
    config.whitelist = std::move(*whitelistSet);

    auto paused = coding::requireBool(json, "isPaused", path);
    if (!paused) return std::unexpected(paused.error());
    config.isPaused = *paused;

    auto active = requireDouble(json, "activeInterval", path);
    if (!active) return std::unexpected(active.error());
    config.activeInterval = *active;
    auto idle = requireDouble(json, "idleInterval", path);
    if (!idle) return std::unexpected(idle.error());
    config.idleInterval = *idle;
    auto quietSpell = requireDouble(json, "idleAfter", path);
    if (!quietSpell) return std::unexpected(quietSpell.error());
    config.idleAfter = *quietSpell;

    auto policyJson = coding::requireKey(json, "retentionPolicy", path);
    if (!policyJson) return std::unexpected(policyJson.error());
    auto policy = RetentionPolicy::fromJson(**policyJson, coding::appending(path, "retentionPolicy"));
    if (!policy) return std::unexpected(policy.error());
    config.retentionPolicy = *policy;
    return config;
}

std::size_t hashValue(const CaptureConfig& config, std::size_t seed)
{
    // qHash of a set combines its elements commutatively, so insertion order cannot show.
    seed = hashing::mix(seed, static_cast<std::size_t>(config.mode));
    seed = hashing::mix(seed, qHash(config.blacklist));
    seed = hashing::mix(seed, qHash(config.whitelist));
    seed = hashing::mix(seed, std::size_t{config.isPaused});
    seed = hashing::mix(seed, ::qHash(config.activeInterval));
    seed = hashing::mix(seed, ::qHash(config.idleInterval));
    seed = hashing::mix(seed, ::qHash(config.idleAfter));
    return hashValue(config.retentionPolicy, seed);
}

} // namespace tulvo
