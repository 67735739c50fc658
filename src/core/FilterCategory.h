#pragma once

// One tab of the clipboard panel: a named, optionally tinted, optionally hidden filter over the
// history, and the seeding that turns a stored (possibly older) category list into a sound one.

#include "CategoryRule.h"
#include "DecodingError.h"
#include "KeyedCaseCoding.h"
#include "NameTable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// Persisted by raw name ("smart", "manual").
enum class CategoryKind { smart, manual };

inline constexpr auto kCategoryKindNames = makeNameTable<CategoryKind>({
    {CategoryKind::smart, u"smart"},
    {CategoryKind::manual, u"manual"},
});
constexpr const auto& nameTable(std::type_identity<CategoryKind>)
{
    return kCategoryKindNames;
}

struct FilterCategory {
    // Fixed ids of the built-in categories.
    struct BuiltinID {
        static constexpr QStringView all{u"all"};
        static constexpr QStringView snippets{u"snippets"};
        static constexpr QStringView today{u"today"};
        static constexpr QStringView text{u"text"};
        static constexpr QStringView image{u"image"};
        static constexpr QStringView file{u"file"};
        static constexpr QStringView link{u"link"};
        static constexpr QStringView color{u"color"};
        static constexpr QStringView other{u"other"};
    };

    static constexpr QStringView defaultCustomSymbol{u"line.3.horizontal.decrease.circle"};
    static constexpr QStringView defaultManualSymbol{u"folder"};

    QString id; // a built-in's fixed id, else an upper-case UUID
    QString name;
    QString symbol;
    std::optional<QString> tint;
    bool isBuiltin = false;
    bool isHidden = false;
    CategoryKind kind = CategoryKind::smart;
    CategoryRule rule;

    bool operator==(const FilterCategory&) const = default;

    // The nine built-ins in tab order, built once.
    static const std::vector<FilterCategory>& builtinDefaults();
    static std::optional<FilterCategory> builtinDefault(QStringView id);

    static FilterCategory newCustom(const QString& name, const QString& symbol,
                                    const std::optional<QString>& tint, const CategoryRule& rule);
    // The rule of a manual category selects the clips put into it by hand, by its own id.
    static FilterCategory newManual(const QString& name, const QString& symbol,
                                    const std::optional<QString>& tint);

    bool canHide() const { return id != BuiltinID::all; }
    bool canDelete() const { return id != BuiltinID::all && id != BuiltinID::snippets; }
    bool canEditRule() const { return canDelete() && kind == CategoryKind::smart; }
    bool isManual() const { return kind == CategoryKind::manual; }
    bool usesManualSnippetOrder() const { return id == BuiltinID::snippets; }

    nlohmann::ordered_json toJson() const;
    // Missing "tint", "isHidden" and "kind" take no tint, false and smart; every other key is required.
    static Decoded<FilterCategory> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});

    // The stored form of the category list: a compact JSON array in list order.
    static Decoded<std::vector<FilterCategory>> decodeList(const QByteArray& data);
    static QByteArray encodeList(const std::vector<FilterCategory>& categories);
};

std::size_t hashValue(const FilterCategory& category, std::size_t seed = 0);
inline std::size_t qHash(const FilterCategory& v, std::size_t seed = 0)
{
    return hashValue(v, seed);
}

// Turns a stored category list into the list to use. Keeps no state.
struct CategorySeeding {
    // Built-ins added after the first release, injected once per installation.
    static constexpr std::array<QStringView, 2> newerBuiltinIDs{FilterCategory::BuiltinID::link,
                                                                FilterCategory::BuiltinID::color};

    // No stored list gives the built-in defaults; a stored one is repaired. Every rule is migrated.
    static std::vector<FilterCategory> resolve(const std::optional<std::vector<FilterCategory>>& stored);
    // Adds each newer built-in that is missing, just before "other" or at the end.
    static std::vector<FilterCategory> injectingNewBuiltins(std::vector<FilterCategory> categories);
};

} // namespace tulvo

template <> struct std::hash<tulvo::FilterCategory> {
    std::size_t operator()(const tulvo::FilterCategory& v) const noexcept { return tulvo::hashValue(v); }
};
