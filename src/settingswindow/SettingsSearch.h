#pragma once

// Searching the settings by words. Each searchable place is an entry: the title a result shows,
// the lower-cased text queries are matched against (the haystack) and the place it opens.
//
// A query matches an entry when every one of its words (split at any run of white space) occurs in
// the haystack, in any order and inside longer words; letter case does not count, and a composed
// accent matches its decomposed spelling. An empty or blank query matches nothing.

#include "settings/SettingsPlaces.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tulvo {

class Localizer;

struct SettingsSearchEntry {
    QString title;
    QString haystack;
    SettingsTarget target;

    bool operator==(const SettingsSearchEntry&) const = default;

    // Title from `titleKey`; the haystack adds the texts of `extraKeys` and the keywords.
    static SettingsSearchEntry localized(const Localizer& texts, const QString& titleKey,
                                         const QStringList& extraKeys, const QString& keywords,
                                         SettingsTarget target);
    // Title as given.
    static SettingsSearchEntry plain(const QString& title, const QString& keywords, SettingsTarget target);
};

// The form both sides are compared in: composed (NFC) and lower case.
QString searchFolded(const QString& text);
// The query's words, folded; none for a blank query.
QStringList searchTokens(const QString& query);
// The entries that hold every word of `query`, in their order.
std::vector<SettingsSearchEntry> matchingEntries(const QString& query,
                                                 const std::vector<SettingsSearchEntry>& entries);
// "Section › Sub-page" of a result: the section's title and the sub-tab's, when the target names one.
QString breadcrumb(const SettingsTarget& target, const Localizer& texts);

} // namespace tulvo
