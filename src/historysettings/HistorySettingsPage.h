#pragma once

// The history sub-page of the clipboard settings: how many clips and how old the history keeps,
// the applications whose copies are not recorded, and the doors to the import, export and clean-up
// sheets. A retention choice is written at once; the application prunes the history with it. The
// page opens sheets and nothing more: each sheet's button shows only when the application offers
// the sheet.
//
// Main thread.

#include "historysettings/ExcludedApplicationsSection.h"
#include "historysettings/HistorySettingsRequests.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class QAbstractButton;
class QComboBox;

namespace tulvo {

class Localizer;
class MainQueue;
class SettingsNavigator;
class SettingsService;

struct HistorySettingsPageDeps {
    SettingsService& settings;
    const Localizer& texts;
    SettingsNavigator& navigator;
    std::shared_ptr<MainQueue> mainQueue;
    // The application pickers and icons of the excluded-applications section, and the sheets (one
    // not offered has no button).
    HistorySettingsRequests& requests;
};

// The options of the two retention pickers: the stored value and its label (a literal number or a
// localization key).
struct RetentionOption {
    std::int64_t value;
    const char16_t* label;
    bool literal;
};
inline constexpr std::array<RetentionOption, 4> kHistoryLimitOptions{{
    {100, u"100", true},
    {500, u"500", true},
    {2000, u"2,000", true},
    {0, u"history.unlimited", false},
}};
inline constexpr std::array<RetentionOption, 4> kRetentionDaysOptions{{
    {7, u"history.days7", false},
    {30, u"history.days30", false},
    {90, u"history.days90", false},
    {0, u"history.forever", false},
}};

class HistorySettingsPage : public SettingsPageScroll {
    Q_OBJECT
public:
    explicit HistorySettingsPage(HistorySettingsPageDeps deps, QWidget* parent = nullptr);
    ~HistorySettingsPage() override;

    QComboBox* historyLimitPicker() const { return m_limit; }
    QComboBox* retentionDaysPicker() const { return m_days; }
    ExcludedApplicationsSection* excludedApplications() const { return m_excluded; }
    // Null when the application does not offer the sheet.
    QAbstractButton* importButton() const { return m_import; }
    QAbstractButton* exportButton() const { return m_export; }
    QAbstractButton* clearButton() const { return m_clear; }

private:
    void refresh();

    HistorySettingsPageDeps m_deps;
    QComboBox* m_limit = nullptr;
    QComboBox* m_days = nullptr;
    ExcludedApplicationsSection* m_excluded = nullptr;
    QAbstractButton* m_import = nullptr;
    QAbstractButton* m_export = nullptr;
    QAbstractButton* m_clear = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

} // namespace tulvo
