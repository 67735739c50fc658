#include "RetentionPolicy.h"

#include "HashMixing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace tulvo {

namespace {

using coding::CodingPath;

// Stored case names, in declaration order of the enumerations.
constexpr std::array<std::string_view, 4> kCountCaseNames = {"n100", "n500", "n2000", "unlimited"};
constexpr std::array<std::string_view, 5> kAgeCaseNames = {"d1", "d7", "d30", "d90", "forever"};

template <typename E, std::size_t N>
Decoded<E> decodeCaseWithoutPayload(const nlohmann::json& object, std::string_view key,
                                    const std::array<std::string_view, N>& names, const CodingPath& path)
{
    auto value = coding::requireKey(object, key, path);
    if (!value) return std::unexpected(value.error());
    auto keyed = coding::decodeKeyedCase(**value, names, coding::appending(path, key));
    if (!keyed) return std::unexpected(keyed.error());
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == keyed->name) return static_cast<E>(i);
    }
    return std::unexpected(
        coding::dataCorrupted(path, "Unknown case.")); // unreachable: the name came from `names`
}

nlohmann::ordered_json caseWithoutPayload(std::string_view name)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json[std::string(name)] = nlohmann::ordered_json::object();
    return json;
}

} // namespace

std::optional<std::int64_t> limit(RetentionPolicy::Count count)
{
    switch (count) {
    case RetentionPolicy::Count::n100: return 100;
    case RetentionPolicy::Count::n500: return 500;
    case RetentionPolicy::Count::n2000: return 2000;
    case RetentionPolicy::Count::unlimited: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> seconds(RetentionPolicy::Age age)
{
    constexpr double kDay = 86400;
    switch (age) {
    case RetentionPolicy::Age::d1: return 1 * kDay;
    case RetentionPolicy::Age::d7: return 7 * kDay;
    case RetentionPolicy::Age::d30: return 30 * kDay;
    case RetentionPolicy::Age::d90: return 90 * kDay;
    case RetentionPolicy::Age::forever: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> RetentionPolicy::limit() const
{
    return tulvo::limit(count);
}
std::optional<double> RetentionPolicy::seconds() const
{
    return tulvo::seconds(age);
}

RetentionPolicy RetentionPolicy::fromSettings(std::int64_t historyLimit, std::int64_t retentionDays)
{
    Count count = Count::unlimited;
    switch (historyLimit) {
    case 100: count = Count::n100; break;
    case 500: count = Count::n500; break;
    case 2000: count = Count::n2000; break;
    default: break;
    }
    // One day is a policy of its own but never offered by the settings.
    Age age = Age::forever;
    switch (retentionDays) {
    case 7: age = Age::d7; break;
    case 30: age = Age::d30; break;
    case 90: age = Age::d90; break;
    default: break;
    }
    return {count, age, kDefaultAttachmentByteCap};
}

nlohmann::ordered_json RetentionPolicy::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["count"] = caseWithoutPayload(kCountCaseNames[static_cast<std::size_t>(count)]);
    json["age"] = caseWithoutPayload(kAgeCaseNames[static_cast<std::size_t>(age)]);
    json["attachmentByteCap"] = attachmentByteCap;
    return json;
}

Decoded<RetentionPolicy> RetentionPolicy::fromJson(const nlohmann::json& json, const CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());
    auto count = decodeCaseWithoutPayload<Count>(json, "count", kCountCaseNames, path);
    if (!count) return std::unexpected(count.error());
    auto age = decodeCaseWithoutPayload<Age>(json, "age", kAgeCaseNames, path);
    if (!age) return std::unexpected(age.error());
    auto cap = coding::requireInt64(json, "attachmentByteCap", path);
    if (!cap) return std::unexpected(cap.error());
    return RetentionPolicy{*count, *age, *cap};
}

std::size_t hashValue(const RetentionPolicy& policy, std::size_t seed)
{
    seed = hashing::mix(seed, static_cast<std::size_t>(policy.count));
    seed = hashing::mix(seed, static_cast<std::size_t>(policy.age));
    return hashing::mix(seed, static_cast<std::size_t>(policy.attachmentByteCap));
}

} // namespace tulvo
