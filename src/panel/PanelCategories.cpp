#include "panel/PanelCategories.h"

#include "panel/PanelTexts.h"

#include <algorithm>

namespace tulvo::PanelCategories {

FilterCategory selectedCategory(const std::vector<FilterCategory>& categories, QStringView id)
{
    const auto withID = [&](QStringView wanted) {
        return std::ranges::find_if(categories, [&](const FilterCategory& c) { return c.id == wanted; });
    };
    if (const auto found = withID(id); found != categories.end()) return *found;
    if (const auto all = withID(FilterCategory::BuiltinID::all); all != categories.end()) return *all;
    if (!categories.empty()) return categories.front();
    return FilterCategory::builtinDefaults().front();
}

std::vector<FilterCategory> visibleCategories(const std::vector<FilterCategory>& categories)
{
    std::vector<FilterCategory> visible;
    std::ranges::copy_if(categories, std::back_inserter(visible),
                         [](const FilterCategory& c) { return !c.isHidden; });
    return visible;
}

std::vector<FilterCategory> manualCategories(const std::vector<FilterCategory>& categories)
{
    std::vector<FilterCategory> manual;
    std::ranges::copy_if(categories, std::back_inserter(manual),
                         [](const FilterCategory& c) { return c.isManual(); });
    return manual;
}

QString clipKindLabelKey(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text: return QStringLiteral("kind.text");
    case ClipKind::richText: return QStringLiteral("kind.richText");
    case ClipKind::html: return QStringLiteral("kind.html");
    case ClipKind::image: return QStringLiteral("kind.image");
    case ClipKind::fileURL: return QStringLiteral("kind.fileURL");
    case ClipKind::color: return QStringLiteral("kind.color");
    case ClipKind::link: return QStringLiteral("kind.link");
    case ClipKind::other: return QStringLiteral("kind.other");
    }
    return QStringLiteral("kind.other");
}

QString localizedName(const FilterCategory& category, const Localizer* texts)
{
    if (!category.isBuiltin) return category.name;
    const std::optional<FilterCategory> builtin = FilterCategory::builtinDefault(category.id);
    // A built-in the user renamed keeps the name given, in every language.
    if (!builtin || builtin->name != category.name) return category.name;
    using ID = FilterCategory::BuiltinID;
    for (const QStringView id :
         {ID::all, ID::snippets, ID::today, ID::text, ID::image, ID::file, ID::link, ID::color, ID::other})
        if (category.id == id) return panelText(texts, QStringLiteral("category.") + id.toString());
    return category.name;
}

} // namespace tulvo::PanelCategories
