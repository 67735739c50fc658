#pragma once

// What an area hands the settings window: the page of a section, or a group shown on the page of
// another, with the search entries that lead into it. The window lists the sections that have a page
// and derives its search index from the entries of every contribution (SettingsSearchIndex.h).
//
// Main thread.

#include "core/Features.h"
#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsSearch.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo {

class Localizer;
class SettingsGroupView;
class SettingsRootView;
struct SettingsSearchScope;

// The builds and programs in which a searchable control exists.
enum class SettingsSearchOnly { always, tulvo, zembra, direct, pasteQueue, updater };

// One search entry by its texts' keys: the title, the texts that find it besides the title (a
// description), further words in any language, and the place it opens.
struct SettingsSearchRow {
    const char16_t* titleKey;
    std::vector<const char16_t*> extraKeys;
    const char16_t* keywords;
    SettingsTarget target;
    SettingsSearchOnly only = SettingsSearchOnly::always;
    // The feature whose absence leaves the entry out.
    std::optional<Feature> feature = std::nullopt;
};

struct SettingsPageContribution {
    using PageBuilder = std::function<QWidget*(SettingsRootView& root, SettingsSection section)>;
    using GroupBuilder = std::function<SettingsGroupView*(SettingsRootView& root, QWidget* parent)>;
    using EntryBuilder = std::function<std::vector<SettingsSearchEntry>(const Localizer& texts,
                                                                        const SettingsSearchScope& scope)>;

    SettingsSection section = SettingsSection::general;
    // The section's page, made when it is first shown; empty for a group on the page of another.
    PageBuilder page{};
    // A group the section's page shows after its own groups.
    GroupBuilder group{};
    std::vector<SettingsSearchRow> searchRows{};
    // Entries made at each search, after the rows (a list that follows the registered commands).
    EntryBuilder moreEntries{};
    // Whether the page offers the place a target names inside the section (a sub-tab, a group);
    // empty: every place.
    std::function<bool(const SettingsTarget&)> placeOffered{};
    // The entries lead the search list, before those of every page without the mark (the capture
    // pages' table, which comes first whatever the order of the sidebar).
    bool leadsSearch = false;
};

// An area with pages for the settings window; the window asks once, when it is made.
class SettingsPageSource {
public:
    virtual ~SettingsPageSource() = default;
    virtual std::vector<SettingsPageContribution> settingsPages() = 0;
};

// The sync's pages. A type of its own, as the window takes one source of each type.
class SyncSettingsPageSource : public SettingsPageSource {};

} // namespace tulvo
