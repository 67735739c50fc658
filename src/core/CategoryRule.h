#pragma once

// Which clips belong to a smart category: a combinator over an ordered list of predicates.

#include "CategoryPredicate.h"
#include "ClipItem.h"
#include "DecodingError.h"
#include "KeyedCaseCoding.h"
#include "NameTable.h"

#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

struct CategoryRule {
    enum class Combinator { all, any };

    Combinator combinator = Combinator::all;
    std::vector<CategoryPredicate> predicates;

    bool operator==(const CategoryRule&) const = default;

    // Combinator all, no predicates: every clip.
    static const CategoryRule& matchAll();
    // No predicates, whatever the combinator.
    bool isMatchAll() const { return predicates.empty(); }

    // Folds the legacy kind / subkind predicates into type predicates.
    CategoryRule migratingLegacyTypePredicates() const;

    // Whether the clip belongs to the rule at the moment `now`; only effective predicates count.
    bool matches(const ClipItem& clip, TimePoint now) const;

    nlohmann::ordered_json toJson() const;
    static Decoded<CategoryRule> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

inline constexpr auto kCombinatorNames = makeNameTable<CategoryRule::Combinator>({
    {CategoryRule::Combinator::all, u"all"},
    {CategoryRule::Combinator::any, u"any"},
});
constexpr const auto& nameTable(std::type_identity<CategoryRule::Combinator>)
{
    return kCombinatorNames;
}

std::size_t hashValue(const CategoryRule& rule, std::size_t seed = 0);
inline std::size_t qHash(const CategoryRule& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

} // namespace tulvo

template <> struct std::hash<tulvo::CategoryRule> {
    std::size_t operator()(const tulvo::CategoryRule& v) const noexcept { return tulvo::hashValue(v); }
};
