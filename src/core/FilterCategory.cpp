#include "FilterCategory.h"

#include "HashMixing.h"

#include <QSet>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

namespace {

using coding::CodingPath;
using P = CategoryPredicate;
using ID = FilterCategory::BuiltinID;

FilterCategory builtin(QStringView id, const char* name, const char* symbol, bool hidden,
                       std::vector<CategoryPredicate> predicates)
{
    return FilterCategory{id.toString(),
                          QString::fromUtf8(name),
                          QString::fromUtf8(symbol),
                          std::nullopt,
                          true,
                          hidden,
                          CategoryKind::smart,
                          CategoryRule{CategoryRule::Combinator::all, std::move(predicates)}};
}

std::vector<FilterCategory> makeBuiltinDefaults()
{
    using K = ClipKind;
    using S = ClipSubkind;
    return {
        builtin(ID::all, "All", "doc.on.clipboard", false, {}),
        builtin(ID::snippets, "Snippets", "star", false, {P::isSnippet()}),
        builtin(ID::today, "Today", "clock", true, {P::dateRange(DateRangeRule::today())}),
        builtin(ID::text, "Text", "text.alignleft", false,
                {P::type({K::text, K::html, K::richText, K::link}, {})}),
        builtin(ID::image, "Images", "photo", false, {P::type({K::image}, {S::imageFile})}),
        builtin(ID::file, "Files", "folder", false, {P::type({K::fileURL}, {})}),
        builtin(ID::link, "Links", "link", true, {P::type({K::link}, {S::link})}),
        builtin(ID::color, "Colors", "paintpalette", true, {P::type({K::color}, {S::color})}),
        builtin(ID::other, "Other", "circle.grid.2x2", true, {P::type({K::other}, {})}),
    };
}

Decoded<std::vector<FilterCategory>> decodeListOrThrow(const QByteArray& data);

QString newCategoryID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The built-in's identity and default stand; what the user may change is kept from the stored copy.
FilterCategory mergedWithBuiltin(const FilterCategory& stored, const FilterCategory& builtinDefault)
{
    FilterCategory merged = builtinDefault;
    if (!stored.name.isEmpty()) merged.name = stored.name;
    if (!stored.symbol.isEmpty()) merged.symbol = stored.symbol;
    merged.tint = stored.tint;
    merged.isHidden = builtinDefault.canHide() ? stored.isHidden : false;
    if (builtinDefault.canEditRule()) merged.rule = stored.rule;
    return merged;
}

std::vector<FilterCategory> reconcile(const std::vector<FilterCategory>& stored)
{
    std::vector<FilterCategory> result;
    QSet<QString> seen;
    for (const FilterCategory& category : stored) {
        if (seen.contains(category.id)) continue; // the first occurrence of an id wins
        if (auto builtinDefault = FilterCategory::builtinDefault(category.id)) {
            seen.insert(category.id);
            result.push_back(mergedWithBuiltin(category, *builtinDefault));
        } else if (category.isBuiltin) {
            continue; // a built-in this version does not know
        } else {
            seen.insert(category.id);
            result.push_back(category);
        }
    }
    // The two built-ins that can never be deleted come back at the front.
    for (QStringView pinned : {ID::snippets, ID::all}) {
        const QString id = pinned.toString();
        if (seen.contains(id)) continue;
        result.insert(result.begin(), *FilterCategory::builtinDefault(id));
        seen.insert(id);
    }
    return result;
}

} // namespace

const std::vector<FilterCategory>& FilterCategory::builtinDefaults()
{
    static const std::vector<FilterCategory> defaults = makeBuiltinDefaults();
    return defaults;
}

std::optional<FilterCategory> FilterCategory::builtinDefault(QStringView id)
{
    const auto& defaults = builtinDefaults();
    auto it = std::ranges::find_if(defaults, [id](const FilterCategory& c) { return c.id == id; });
    if (it == defaults.end()) return std::nullopt;
    return *it;
}

FilterCategory FilterCategory::newCustom(const QString& name, const QString& symbol,
                                         const std::optional<QString>& tint, const CategoryRule& rule)
{
    return FilterCategory{newCategoryID(), name, symbol, tint, false, false, CategoryKind::smart, rule};
}

FilterCategory FilterCategory::newManual(const QString& name, const QString& symbol,
                                         const std::optional<QString>& tint)
{
    const QString id = newCategoryID();
    return FilterCategory{
        id,
        name,
        symbol,
        tint,
        false,
        false,
        CategoryKind::manual,
        CategoryRule{CategoryRule::Combinator::all, {CategoryPredicate::manualCategory(id)}}};
}

nlohmann::ordered_json FilterCategory::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = coding::utf8(id);
    json["name"] = coding::utf8(name);
    json["symbol"] = coding::utf8(symbol);
    if (tint) json["tint"] = coding::utf8(*tint);
    json["isBuiltin"] = isBuiltin;
    json["isHidden"] = isHidden;
    json["kind"] = coding::utf8(rawName(kind));
    json["rule"] = rule.toJson();
    return json;
}

Decoded<FilterCategory> FilterCategory::fromJson(const nlohmann::json& json, const CodingPath& path)
{
    auto object = coding::requireObject(json, path);
    if (!object) return std::unexpected(object.error());

    FilterCategory category;
    auto id = coding::requireString(json, "id", path);
    if (!id) return std::unexpected(id.error());
    category.id = std::move(*id);
    auto name = coding::requireString(json, "name", path);
    if (!name) return std::unexpected(name.error());
    category.name = std::move(*name);
    auto symbol = coding::requireString(json, "symbol", path);
    if (!symbol) return std::unexpected(symbol.error());
    category.symbol = std::move(*symbol);
    auto tint = coding::optionalString(json, "tint", path);
    if (!tint) return std::unexpected(tint.error());
    category.tint = std::move(*tint);
    auto isBuiltin = coding::requireBool(json, "isBuiltin", path);
    if (!isBuiltin) return std::unexpected(isBuiltin.error());
    category.isBuiltin = *isBuiltin;
    auto isHidden = coding::optionalBool(json, "isHidden", path);
    if (!isHidden) return std::unexpected(isHidden.error());
    category.isHidden = isHidden->value_or(false);

    auto rawKind = coding::optionalString(json, "kind", path);
    if (!rawKind) return std::unexpected(rawKind.error());
    if (*rawKind) {
        const std::optional<CategoryKind> kind = fromRaw<CategoryKind>(**rawKind);
        if (!kind) {
            return std::unexpected(coding::dataCorrupted(
                coding::appending(path, "kind"),
                "Cannot initialize CategoryKind from invalid String value " + coding::utf8(**rawKind)));
        }
        category.kind = *kind;
    }

    auto ruleJson = coding::requireKey(json, "rule", path);
    if (!ruleJson) return std::unexpected(ruleJson.error());
    auto rule = CategoryRule::fromJson(**ruleJson, coding::appending(path, "rule"));
    if (!rule) return std::unexpected(rule.error());
    category.rule = std::move(*rule);
    return category;
}

Decoded<std::vector<FilterCategory>> FilterCategory::decodeList(const QByteArray& data)
{
    // The decoders check every type before reading; this only keeps a library surprise from escaping.
    try {
        return decodeListOrThrow(data);
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(coding::dataCorrupted({}, e.what()));
    }
}

namespace {

Decoded<std::vector<FilterCategory>> decodeListOrThrow(const QByteArray& data)
{
    const nlohmann::json json =
        nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::unexpected(coding::dataCorrupted({}, "The given data was not valid JSON."));
    if (!json.is_array()) {
        if (json.is_null()) return std::unexpected(coding::valueNotFound({}, "array"));
        return std::unexpected(coding::typeMismatch({}, "array", json));
    }
    std::vector<FilterCategory> categories;
    categories.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto category = FilterCategory::fromJson(json[i], coding::appending(CodingPath{}, i));
        if (!category) return std::unexpected(category.error());
        categories.push_back(std::move(*category));
    }
    return categories;
}

} // namespace

QByteArray FilterCategory::encodeList(const std::vector<FilterCategory>& categories)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const FilterCategory& category : categories)
        array.push_back(category.toJson());
    // QString always converts to valid UTF-8, so the replacing handler never has work to do.
    return QByteArray::fromStdString(
        array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::size_t hashValue(const FilterCategory& category, std::size_t seed)
{
    seed = hashing::mix(seed, category.id);
    seed = hashing::mix(seed, category.name);
    seed = hashing::mix(seed, category.symbol);
    seed = hashing::mix(seed, category.tint);
    seed = hashing::mix(seed, std::size_t{category.isBuiltin});
    seed = hashing::mix(seed, std::size_t{category.isHidden});
    seed = hashing::mix(seed, static_cast<std::size_t>(category.kind));
    return hashValue(category.rule, seed);
}

std::vector<FilterCategory> CategorySeeding::resolve(const std::optional<std::vector<FilterCategory>>& stored)
{
    std::vector<FilterCategory> categories = stored ? reconcile(*stored) : FilterCategory::builtinDefaults();
    for (FilterCategory& category : categories)
        category.rule = category.rule.migratingLegacyTypePredicates();
    return categories;
}

std::vector<FilterCategory> CategorySeeding::injectingNewBuiltins(std::vector<FilterCategory> categories)
{
    for (QStringView id : newerBuiltinIDs) {
        const auto hasID = [id](const FilterCategory& c) { return c.id == id; };
        if (std::ranges::any_of(categories, hasID)) continue;
        const auto other =
            std::ranges::find_if(categories, [](const FilterCategory& c) { return c.id == ID::other; });
        categories.insert(other, *FilterCategory::builtinDefault(id));
    }
    return categories;
}

} // namespace tulvo
