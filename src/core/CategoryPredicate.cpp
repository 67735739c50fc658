#include "CategoryPredicate.h"

#include "HashMixing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <type_traits>

namespace tulvo {

namespace {

using coding::CodingPath;
using nlohmann::json;
using nlohmann::ordered_json;

// Stored case names, in declaration order of the variants.
constexpr std::array<std::string_view, 9> kPredicateCaseNames = {
    "kind",         "subkind",   "type",          "app",           "dateRange",
    "textContains", "isSnippet", "sizeAtLeastKB", "manualCategory"};
constexpr std::array<std::string_view, 3> kDateRangeCaseNames = {"today", "lastDays", "olderThanDays"};

constexpr std::string_view kUnlabelledKey = "_0";
constexpr auto kUnknownAppName = "Unknown app";

std::size_t caseIndexOf(std::span<const std::string_view> names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return names.size();
}

ordered_json payloadWith(std::string_view key, ordered_json value)
{
    ordered_json payload = ordered_json::object();
    payload[std::string(key)] = std::move(value);
    return payload;
}

ordered_json singleCase(std::string_view name, ordered_json payload)
{
    ordered_json json = ordered_json::object();
    json[std::string(name)] = std::move(payload);
    return json;
}

template <typename E> ordered_json rawNames(const std::vector<E>& values)
{
    ordered_json array = ordered_json::array();
    for (E value : values)
        array.push_back(coding::utf8(rawName(value)));
    return array;
}

template <typename E>
Decoded<std::vector<E>> decodeRawNames(const json& object, std::string_view key, const CodingPath& path,
                                       std::string_view typeName)
{
    auto array = coding::requireArray(object, key, path);
    if (!array) return std::unexpected(array.error());
    const CodingPath arrayPath = coding::appending(path, key);
    std::vector<E> result;
    result.reserve((*array)->size());
    for (std::size_t i = 0; i < (*array)->size(); ++i) {
        const CodingPath elementPath = coding::appending(arrayPath, i);
        auto raw = coding::stringValue((**array)[i], elementPath);
        if (!raw) return std::unexpected(raw.error());
        std::optional<E> value = fromRaw<E>(*raw);
        if (!value) {
            return std::unexpected(
                coding::dataCorrupted(elementPath, "Cannot initialize " + std::string(typeName) +
                                                       " from invalid String value " + coding::utf8(*raw)));
        }
        result.push_back(*value);
    }
    return result;
}

template <typename E> std::size_t mixList(std::size_t seed, const std::vector<E>& values)
{
    seed = hashing::mix(seed, values.size());
    for (const E& value : values) {
        if constexpr (std::is_enum_v<E>) {
            seed = hashing::mix(seed, static_cast<std::size_t>(value));
        } else {
            seed = hashValue(value, seed);
        }
    }
    return seed;
}

} // namespace

// AppRef

QString AppRef::id() const
{
    if (bundleID) return *bundleID;
    if (name) return *name;
    return QString();
}

QString AppRef::displayName() const
{
    if (name) return *name;
    if (bundleID) return *bundleID;
    return QString::fromLatin1(kUnknownAppName);
}

ordered_json AppRef::toJson() const
{
    ordered_json json = ordered_json::object();
    if (bundleID) json["bundleID"] = coding::utf8(*bundleID);
    if (name) json["name"] = coding::utf8(*name);
    return json;
}

Decoded<AppRef> AppRef::fromJson(const json& value, const CodingPath& path)
{
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());
    auto bundleID = coding::optionalString(value, "bundleID", path);
    if (!bundleID) return std::unexpected(bundleID.error());
    auto name = coding::optionalString(value, "name", path);
    if (!name) return std::unexpected(name.error());
    return AppRef{std::move(*bundleID), std::move(*name)};
}

std::size_t hashValue(const AppRef& ref, std::size_t seed)
{
    seed = hashing::mix(seed, ref.bundleID);
    return hashing::mix(seed, ref.name);
}

// DateRangeRule

ordered_json DateRangeRule::toJson() const
{
    const std::string_view name = kDateRangeCaseNames[value.index()];
    return std::visit(
        [&](const auto& c) -> ordered_json {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Today>) {
                return singleCase(name, ordered_json::object());
            } else {
                return singleCase(name, payloadWith(kUnlabelledKey, c.days));
            }
        },
        value);
}

Decoded<DateRangeRule> DateRangeRule::fromJson(const json& value, const CodingPath& path)
{
    auto keyed = coding::decodeKeyedCase(value, kDateRangeCaseNames, path);
    if (!keyed) return std::unexpected(keyed.error());
    const std::size_t index = caseIndexOf(kDateRangeCaseNames, keyed->name);
    if (index == 0) return DateRangeRule::today();

    auto days = coding::requireInt64(*keyed->value, kUnlabelledKey, keyed->path);
    if (!days) return std::unexpected(days.error());
    return index == 1 ? DateRangeRule::lastDays(*days) : DateRangeRule::olderThanDays(*days);
}

std::size_t hashValue(const DateRangeRule& rule, std::size_t seed)
{
    seed = hashing::mix(seed, rule.value.index());
    return std::visit(
        [&](const auto& c) -> std::size_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, DateRangeRule::Today>) {
                return seed;
            } else {
                return hashing::mix(seed, static_cast<std::size_t>(c.days));
            }
        },
        rule.value);
}

// CategoryPredicate

ordered_json CategoryPredicate::toJson() const
{
    const std::string_view name = kPredicateCaseNames[value.index()];
    const ordered_json payload = std::visit(
        [](const auto& c) -> ordered_json {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Kind>) {
                return payloadWith(kUnlabelledKey, rawNames(c.kinds));
            } else if constexpr (std::is_same_v<T, Subkind>) {
                return payloadWith(kUnlabelledKey, rawNames(c.subkinds));
            } else if constexpr (std::is_same_v<T, Type>) {
                // Both lists are always written, also when empty.
                ordered_json p = ordered_json::object();
                p["kinds"] = rawNames(c.kinds);
                p["subkinds"] = rawNames(c.subkinds);
                return p;
            } else if constexpr (std::is_same_v<T, App>) {
                ordered_json apps = ordered_json::array();
                for (const AppRef& ref : c.apps)
                    apps.push_back(ref.toJson());
                return payloadWith(kUnlabelledKey, std::move(apps));
            } else if constexpr (std::is_same_v<T, DateRange>) {
                return payloadWith(kUnlabelledKey, c.range.toJson());
            } else if constexpr (std::is_same_v<T, TextContains>) {
                return payloadWith(kUnlabelledKey, coding::utf8(c.text));
            } else if constexpr (std::is_same_v<T, IsSnippet>) {
                return ordered_json::object();
            } else if constexpr (std::is_same_v<T, SizeAtLeastKB>) {
                return payloadWith(kUnlabelledKey, c.kilobytes);
            } else {
                static_assert(std::is_same_v<T, ManualCategory>);
                return payloadWith(kUnlabelledKey, coding::utf8(c.categoryID));
            }
        },
        value);
    return singleCase(name, payload);
}

Decoded<CategoryPredicate> CategoryPredicate::fromJson(const json& value, const CodingPath& path)
{
    auto keyed = coding::decodeKeyedCase(value, kPredicateCaseNames, path);
    if (!keyed) return std::unexpected(keyed.error());
    const json& payload = *keyed->value;
    const CodingPath& payloadPath = keyed->path;

    const auto kinds = [&](std::string_view key) {
        return decodeRawNames<ClipKind>(payload, key, payloadPath, "ClipKind");
    };
    const auto subkinds = [&](std::string_view key) {
        return decodeRawNames<ClipSubkind>(payload, key, payloadPath, "ClipSubkind");
    };
    const auto unlabelled = [&]() { return coding::requireKey(payload, kUnlabelledKey, payloadPath); };
    const CodingPath unlabelledPath = coding::appending(payloadPath, kUnlabelledKey);

    switch (caseIndexOf(kPredicateCaseNames, keyed->name)) {
    case 0: {
        auto list = kinds(kUnlabelledKey);
        if (!list) return std::unexpected(list.error());
        return CategoryPredicate::kind(std::move(*list));
    }
    case 1: {
        auto list = subkinds(kUnlabelledKey);
        if (!list) return std::unexpected(list.error());
        return CategoryPredicate::subkind(std::move(*list));
    }
    case 2: {
        auto kindList = kinds("kinds");
        if (!kindList) return std::unexpected(kindList.error());
        auto subkindList = subkinds("subkinds");
        if (!subkindList) return std::unexpected(subkindList.error());
        return CategoryPredicate::type(std::move(*kindList), std::move(*subkindList));
    }
    case 3: {
        auto array = coding::requireArray(payload, kUnlabelledKey, payloadPath);
        if (!array) return std::unexpected(array.error());
        std::vector<AppRef> apps;
        apps.reserve((*array)->size());
        for (std::size_t i = 0; i < (*array)->size(); ++i) {
            auto ref = AppRef::fromJson((**array)[i], coding::appending(unlabelledPath, i));
            if (!ref) return std::unexpected(ref.error());
            apps.push_back(std::move(*ref));
        }
        return CategoryPredicate::app(std::move(apps));
    }
    case 4: {
        auto range = unlabelled();
        if (!range) return std::unexpected(range.error());
        auto rule = DateRangeRule::fromJson(**range, unlabelledPath);
        if (!rule) return std::unexpected(rule.error());
        return CategoryPredicate::dateRange(std::move(*rule));
    }
    case 5: {
        auto text = coding::requireString(payload, kUnlabelledKey, payloadPath);
        if (!text) return std::unexpected(text.error());
        return CategoryPredicate::textContains(std::move(*text));
    }
    case 6: return CategoryPredicate::isSnippet();
    case 7: {
        auto kilobytes = coding::requireInt64(payload, kUnlabelledKey, payloadPath);
        if (!kilobytes) return std::unexpected(kilobytes.error());
        return CategoryPredicate::sizeAtLeastKB(*kilobytes);
    }
    default: {
        auto id = coding::requireString(payload, kUnlabelledKey, payloadPath);
        if (!id) return std::unexpected(id.error());
        return CategoryPredicate::manualCategory(std::move(*id));
    }
    }
}

std::size_t hashValue(const CategoryPredicate& predicate, std::size_t seed)
{
    using P = CategoryPredicate;
    seed = hashing::mix(seed, predicate.value.index());
    return std::visit(
        [&](const auto& c) -> std::size_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, P::Kind>) {
                return mixList(seed, c.kinds);
            } else if constexpr (std::is_same_v<T, P::Subkind>) {
                return mixList(seed, c.subkinds);
            } else if constexpr (std::is_same_v<T, P::Type>) {
                return mixList(mixList(seed, c.kinds), c.subkinds);
            } else if constexpr (std::is_same_v<T, P::App>) {
                return mixList(seed, c.apps);
            } else if constexpr (std::is_same_v<T, P::DateRange>) {
                return hashValue(c.range, seed);
            } else if constexpr (std::is_same_v<T, P::TextContains>) {
                return hashing::mix(seed, c.text);
            } else if constexpr (std::is_same_v<T, P::IsSnippet>) {
                return seed;
            } else if constexpr (std::is_same_v<T, P::SizeAtLeastKB>) {
                return hashing::mix(seed, static_cast<std::size_t>(c.kilobytes));
            } else {
                return hashing::mix(seed, c.categoryID);
            }
        },
        predicate.value);
}

} // namespace tulvo
