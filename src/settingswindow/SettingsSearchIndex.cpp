#include "settingswindow/SettingsSearchIndex.h"

#include "localization/Localizer.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace tulvo {

namespace {

bool present(const SettingsSearchRow& row, const SettingsSearchScope& scope)
{
    if (!offeredIn(row.only, scope.target, scope.hasUpdater)) return false;
    if (row.feature && !scope.features.has(*row.feature)) return false;
    if (scope.targetShown && !scope.targetShown(row.target)) return false;
    return !scope.sectionShown || scope.sectionShown(row.target.section);
}

void append(std::vector<SettingsSearchEntry>& entries, const std::vector<SettingsSearchRow>& rows,
            const Localizer& texts, const SettingsSearchScope& scope)
{
    for (const SettingsSearchRow& row : rows) {
        if (!present(row, scope)) continue;
        QStringList extraKeys;
        for (const char16_t* key : row.extraKeys)
            extraKeys << QString::fromUtf16(key);
        entries.push_back(SettingsSearchEntry::localized(texts, QString::fromUtf16(row.titleKey), extraKeys,
                                                         QString::fromUtf16(row.keywords), row.target));
    }
}

// Where a contribution's entries stand: those that lead the list first, then by the section's row in
// the sidebar (the privacy page, which has none, last), a section's page before the groups on it.
std::tuple<bool, std::size_t, bool> searchOrder(const SettingsPageContribution& page)
{
    const auto found = std::ranges::find(kMainSettingsSections, page.section);
    return {!page.leadsSearch, static_cast<std::size_t>(found - kMainSettingsSections.begin()), !page.page};
}

} // namespace

bool offeredIn(SettingsSearchOnly only, const BuildTarget& target, bool hasUpdater)
{
    switch (only) {
    case SettingsSearchOnly::always: return true;
    case SettingsSearchOnly::tulvo: return target.product == BuildProduct::tulvo;
    case SettingsSearchOnly::zembra: return target.product == BuildProduct::zembra;
    case SettingsSearchOnly::direct: return target.channel == BuildChannel::direct;
    case SettingsSearchOnly::pasteQueue: return target.pasteQueueEnabled();
    case SettingsSearchOnly::updater: return hasUpdater && target.channel == BuildChannel::direct;
    }
    return false;
}

std::vector<SettingsSearchEntry> settingsSearchEntries(const Localizer& texts,
                                                       const std::vector<SettingsPageContribution>& pages,
                                                       const SettingsSearchScope& scope)
{
    std::vector<const SettingsPageContribution*> ordered;
    for (const SettingsPageContribution& page : pages)
        ordered.push_back(&page);
    std::ranges::stable_sort(ordered, {},
                             [](const SettingsPageContribution* page) { return searchOrder(*page); });
    std::vector<SettingsSearchEntry> entries;
    for (const SettingsPageContribution* page : ordered) {
        append(entries, page->searchRows, texts, scope);
        if (page->moreEntries)
            std::ranges::move(page->moreEntries(texts, scope), std::back_inserter(entries));
    }
    return entries;
}

} // namespace tulvo
