#pragma once

// Answers the requests of the settings window's history sub-tab for tests: it offers the parts the
// test names and records every request.

#include "historysettings/HistorySettingsRequests.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tulvo {

class FakeHistorySettingsRequests final : public HistorySettingsRequests {
public:
    using Part = HistorySettingsPart;

    static std::set<Part> allParts()
    {
        return {Part::applicationPicker, Part::frontmostApp, Part::historyCleanup, Part::historyExport,
                Part::historyImport};
    }

    explicit FakeHistorySettingsRequests(std::set<Part> offered = {}) : offered(std::move(offered)) {}

    bool offers(Part part) const override { return offered.contains(part); }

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

    std::vector<QWidget*> pickerParents;
    int frontmostAsked = 0;
    // The sheets opened, by name, with the widget they were opened from.
    std::vector<std::pair<QString, QWidget*>> opened;
};

} // namespace tulvo
