#pragma once

// What the settings window's search finds on the presentation page: one entry per setting, by its
// texts' keys (the title, further texts that also find it), fixed search words in English and Chinese,
// and the group of the page a hit opens. The settings window localises them
// (SettingsSearchEntry::localized) and appends them to the entries of the other pages.

#include "product/BuildTarget.h"
#include "settings/SettingsPlaces.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tulvo {

struct PresentationSearchEntry {
    QString titleKey;
    QStringList extraKeys;
    QString keywords;
    // The presentation section at one of its groups.
    SettingsTarget target;

    bool operator==(const PresentationSearchEntry&) const = default;
};

// The entries in page order, made afresh on every call. The effects entry lists the titles of the
// effects the build offers; the hold-modifier entry exists only in the direct channel.
std::vector<PresentationSearchEntry>
presentationSearchEntries(const BuildTarget& target = BuildTarget::current());

} // namespace tulvo
