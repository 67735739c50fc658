#pragma once

// The list the settings search looks through, derived from the pages given to the window: one entry
// per setting, naming where it lives, and those a page makes itself (the shortcuts of the clipboard
// panel). The pages are taken in the order of their sections in the sidebar, a section's page before
// the groups shown on it. Entries of features this build lacks, of sections the window does not show
// and of controls the build does not offer are left out. Built anew on every call.

#include "core/Features.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsSearch.h"

#include <functional>
#include <vector>

namespace tulvo {

class CommandRegistry;
class Localizer;

struct SettingsSearchScope {
    BuildTarget target = BuildTarget::current();
    FeatureSet features;
    // The program's commands: the panel's keys are found while their commands are registered; none:
    // every key of the panel.
    const CommandRegistry* commands = nullptr;
    // Whether the window shows a section (it has a page, and its feature is there).
    std::function<bool(SettingsSection)> sectionShown;
    // Whether the window offers the place a target names inside its section (a sub-tab, a group);
    // empty: every place of a shown section.
    std::function<bool(const SettingsTarget&)> targetShown;
    // Whether the program runs a software updater (no Linux build does).
    bool hasUpdater = false;
};

// Whether a build (and a program with or without a software updater) has the control a row of
// that condition finds.
bool offeredIn(SettingsSearchOnly only, const BuildTarget& target, bool hasUpdater = false);

std::vector<SettingsSearchEntry> settingsSearchEntries(const Localizer& texts,
                                                       const std::vector<SettingsPageContribution>& pages,
                                                       const SettingsSearchScope& scope);

} // namespace tulvo
