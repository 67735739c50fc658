#include "panel/CategoryCreatorRules.h"

#include <algorithm>

namespace tulvo::CategoryCreatorRules {

bool sameTint(const std::optional<QString>& tint, QStringView entry)
{
    return tint && QStringView(*tint).compare(entry, Qt::CaseInsensitive) == 0;
}

QString firstUnusedTint(const std::vector<FilterCategory>& categories)
{
    for (QStringView entry : kPalette) {
        const bool used = std::ranges::any_of(
            categories, [&](const FilterCategory& category) { return sameTint(category.tint, entry); });
        if (!used) return entry.toString();
    }
    return kPalette.front().toString();
}

std::vector<QString> unusedIcons(const std::vector<FilterCategory>& categories)
{
    std::vector<QString> unused;
    for (QStringView icon : kIcons) {
        const bool used = std::ranges::any_of(
            categories, [&](const FilterCategory& category) { return category.symbol == icon; });
        if (!used) unused.push_back(icon.toString());
    }
    if (unused.empty())
        for (QStringView icon : kIcons)
            unused.push_back(icon.toString());
    return unused;
}

QString pickIcon(const std::vector<FilterCategory>& categories, const std::function<int(int)>& pick)
{
    const std::vector<QString> choices = unusedIcons(categories);
    const int count = static_cast<int>(choices.size());
    return choices[static_cast<std::size_t>(std::clamp(pick(count), 0, count - 1))];
}

QString nextTint(const std::optional<QString>& tint)
{
    const auto found =
        std::ranges::find_if(kPalette, [&](QStringView entry) { return sameTint(tint, entry); });
    if (found == kPalette.end()) return kPalette.front().toString();
    const auto next = std::next(found) == kPalette.end() ? kPalette.begin() : std::next(found);
    return next->toString();
}

QString nextIcon(const QString& symbol)
{
    const auto found = std::ranges::find(kIcons, QStringView(symbol));
    if (found == kIcons.end()) return kIcons.front().toString();
    const auto next = std::next(found) == kIcons.end() ? kIcons.begin() : std::next(found);
    return next->toString();
}

QString editedName(const QString& trimmed, const std::optional<FilterCategory>& category,
                   const QString& shownName)
{
    if (category && trimmed == shownName) return category->name;
    return trimmed;
}

} // namespace tulvo::CategoryCreatorRules
