#pragma once

// Answers the requests of the settings window's clipboard section for tests: it offers the parts the
// test names, makes a labelled placeholder for each sub-tab asked for, and records every request.
// FakeClipboardSubTab stands for a sub-tab another area contributes.

#include "panelsettings/ClipboardSettingsRequests.h"

#include "settingswindow/SettingsPageContribution.h"

#include <QLabel>
#include <QString>

#include <set>
#include <utility>
#include <vector>

namespace tulvo {

class FakeClipboardSettingsRequests final : public ClipboardSettingsRequests {
public:
    using Part = ClipboardSettingsPart;

    static std::set<Part> allParts() { return {Part::categoriesTab}; }

    explicit FakeClipboardSettingsRequests(std::set<Part> offered = {}) : offered(std::move(offered)) {}

    bool offers(Part part) const override { return offered.contains(part); }

    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override
    {
        subPagesMade.push_back(tab);
        return new QLabel(QStringLiteral("hosted"), parent);
    }

    std::set<Part> offered;
    std::vector<ClipboardSubTab> subPagesMade;
};

// A sub-tab of the clipboard section as another area contributes it: a labelled placeholder, offered
// while `offered` holds, made as often as `made` counts.
struct FakeClipboardSubTab {
    explicit FakeClipboardSubTab(ClipboardSubTab tab) : tab(tab) {}
    FakeClipboardSubTab(const FakeClipboardSubTab&) = delete;
    FakeClipboardSubTab& operator=(const FakeClipboardSubTab&) = delete;

    SettingsPageContribution contribution()
    {
        return {
            .section = SettingsSection::clipboard,
            .clipboardSubTab = tab,
            .subPage =
                [this](SettingsRootView&, QWidget* parent) {
                    ++made;
                    return new QLabel(QStringLiteral("contributed"), parent);
                },
            .placeOffered =
                [this](const SettingsTarget& target) { return target.clipboardSubTab != tab || offered; },
        };
    }

    ClipboardSubTab tab;
    bool offered = true;
    int made = 0;
};

} // namespace tulvo
