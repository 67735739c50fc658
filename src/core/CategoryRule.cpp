#include "CategoryRule.h"

#include "HashMixing.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

namespace {

using coding::CodingPath;

bool isLegacyTypePredicate(const CategoryPredicate& predicate)
{
    return predicate.as<CategoryPredicate::Kind>() || predicate.as<CategoryPredicate::Subkind>();
}

// Appends the elements of `from` that `into` did not hold before; repeats inside `from` are kept.
template <typename E> void appendNew(std::vector<E>& into, const std::vector<E>& from)
{
    const auto heldBefore = static_cast<std::ptrdiff_t>(into.size());
    for (const E& value : from) {
        if (std::find(into.begin(), into.begin() + heldBefore, value) == into.begin() + heldBefore)
            into.push_back(value);
    }
}

} // namespace

const CategoryRule& CategoryRule::matchAll()
{
    static const CategoryRule rule{Combinator::all, {}};
    return rule;
}

CategoryRule CategoryRule::migratingLegacyTypePredicates() const
{
    if (std::ranges::none_of(predicates, isLegacyTypePredicate)) return *this;

    if (combinator == Combinator::all) {
        // Each legacy predicate becomes a type predicate in place: under `all` they must all hold.
        CategoryRule result{Combinator::all, {}};
        result.predicates.reserve(predicates.size());
        for (const CategoryPredicate& predicate : predicates) {
            if (const auto* kind = predicate.as<CategoryPredicate::Kind>()) {
                result.predicates.push_back(CategoryPredicate::type(kind->kinds, {}));
            } else if (const auto* subkind = predicate.as<CategoryPredicate::Subkind>()) {
                result.predicates.push_back(CategoryPredicate::type({}, subkind->subkinds));
            } else {
                result.predicates.push_back(predicate);
            }
        }
        return result;
    }

    // Under `any` the legacy predicates are alternatives, so one type predicate holds them all.
    std::vector<ClipKind> kinds;
    std::vector<ClipSubkind> subkinds;
    for (const CategoryPredicate& predicate : predicates) {
        if (const auto* kind = predicate.as<CategoryPredicate::Kind>()) appendNew(kinds, kind->kinds);
        if (const auto* subkind = predicate.as<CategoryPredicate::Subkind>())
            appendNew(subkinds, subkind->subkinds);
    }
    std::vector<CategoryPredicate> migrated;
    bool merged = false;
    for (const CategoryPredicate& predicate : predicates) {
        if (!isLegacyTypePredicate(predicate)) {
            migrated.push_back(predicate);
        } else if (!merged) {
            migrated.push_back(CategoryPredicate::type(kinds, subkinds));
            merged = true;
        }
    }
    const Combinator resultCombinator = migrated.size() >= 2 ? Combinator::any : Combinator::all;
    return CategoryRule{resultCombinator, std::move(migrated)};
}

nlohmann::ordered_json CategoryRule::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["combinator"] = coding::utf8(rawName(combinator));
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const CategoryPredicate& predicate : predicates)
        array.push_back(predicate.toJson());
    json["predicates"] = std::move(array);
    return json;
}

Decoded<CategoryRule> CategoryRule::fromJson(const nlohmann::json& json, const CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());

    auto raw = coding::requireString(json, "combinator", path);
    if (!raw) return std::unexpected(raw.error());
    const std::optional<Combinator> combinator = fromRaw<Combinator>(*raw);
    if (!combinator) {
        return std::unexpected(coding::dataCorrupted(
            coding::appending(path, "combinator"),
            "Cannot initialize Combinator from invalid String value " + coding::utf8(*raw)));
    }

    auto array = coding::requireArray(json, "predicates", path);
    if (!array) return std::unexpected(array.error());
    const CodingPath arrayPath = coding::appending(path, "predicates");
    CategoryRule rule{*combinator, {}};
    rule.predicates.reserve((*array)->size());
    for (std::size_t i = 0; i < (*array)->size(); ++i) {
        auto predicate = CategoryPredicate::fromJson((**array)[i], coding::appending(arrayPath, i));
        if (!predicate) return std::unexpected(predicate.error());
        rule.predicates.push_back(std::move(*predicate));
    }
    return rule;
}

std::size_t hashValue(const CategoryRule& rule, std::size_t seed)
{
    seed = hashing::mix(seed, rawName(rule.combinator));
    seed = hashing::mix(seed, rule.predicates.size());
    for (const CategoryPredicate& predicate : rule.predicates)
        seed = hashValue(predicate, seed);
    return seed;
}

} // namespace tulvo
