#pragma once

// Answers the requests of the settings window's clipboard section for tests: it offers the parts the
// test names, makes a labelled placeholder for each sub-tab asked for, and records every request.

#include "panelsettings/ClipboardSettingsRequests.h"

#include <QLabel>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tulvo {

class FakeClipboardSettingsRequests final : public ClipboardSettingsRequests {
public:
    using Part = ClipboardSettingsPart;

    static std::set<Part> allParts()
    {
        return {Part::categoriesTab, Part::favoritesTab,   Part::syncTab,       Part::applicationPicker,
                Part::frontmostApp,  Part::historyCleanup, Part::historyExport, Part::historyImport};
    }

    explicit FakeClipboardSettingsRequests(std::set<Part> offered = {}) : offered(std::move(offered)) {}

    bool offers(Part part) const override { return offered.contains(part); }

    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override
    {
        subPagesMade.push_back(tab);
        return new QLabel(QStringLiteral("hosted"), parent);
    }

    // The picker answers `pickedApp` at once.
    void pickApplication(QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) override
    {
        pickerParents.push_back(parent);
        done(pickedApp);
    }
    std::optional<BlockedAppEntry> frontmostApp() override
    {
        ++frontmostAsked;
        return frontmost;
    }
    SourceAppIcon* appIcons() const override { return icons; }

    void openCleanup(QWidget* parent) override { opened.push_back({QStringLiteral("cleanup"), parent}); }
    void openExport(QWidget* parent) override { opened.push_back({QStringLiteral("export"), parent}); }
    void openImport(QWidget* parent) override { opened.push_back({QStringLiteral("import"), parent}); }

    std::set<Part> offered;
    std::optional<BlockedAppEntry> pickedApp;
    std::optional<BlockedAppEntry> frontmost;
    SourceAppIcon* icons = nullptr;

    std::vector<ClipboardSubTab> subPagesMade;
    std::vector<QWidget*> pickerParents;
    int frontmostAsked = 0;
    // The sheets opened, by name, with the widget they were opened from.
    std::vector<std::pair<QString, QWidget*>> opened;
};

} // namespace tulvo
