#pragma once

// The sheet that lists the computers taking part in sync, from the status model's device registry.
// Entries carrying the same name (compared exactly) fold into one row; the row of this computer is
// marked and comes first, the others follow by when they were last seen, newest first. A row's
// trash button forgets, after a confirmation, the folded registrations that are not this computer,
// one request per id; the row goes when the status model republishes its devices. This computer's
// own registration can never be forgotten.
//
// Main thread.

#include "core/Clock.h"
#include "sync/SyncStatusModel.h"

#include "settingswindow/SettingsSheet.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace tulvo {

class Localizer;
class SyncSettingsRequests;

struct SyncDeviceGroup {
    SyncStatusModel::DeviceRow representative;
    // The folded entries that are not this computer, in registry order.
    std::vector<QString> forgettableIDs;

    bool operator==(const SyncDeviceGroup&) const = default;

    // The rows for the registry: one per exact name, this computer's row first, then newest first.
    static std::vector<SyncDeviceGroup> group(const std::vector<SyncStatusModel::DeviceRow>& devices);
};

struct SyncDevicesSheetDeps {
    const Localizer& texts;
    const SyncStatusModel& status;
    SyncSettingsRequests& requests;
    // The interface language, for the last-seen times.
    QString languageCode;
    // For the last-seen times.
    const Clock& clock;
};

class SyncDevicesSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

    explicit SyncDevicesSheet(SyncDevicesSheetDeps deps, QWidget* parent = nullptr);
    ~SyncDevicesSheet() override;

    // The groups shown, in order.
    const std::vector<SyncDeviceGroup>& shownGroups() const { return m_groups; }
    // The row widgets, in order, and a row's trash button (null when the row has none).
    const std::vector<QWidget*>& rows() const { return m_rows; }
    QAbstractButton* forgetButton(int row) const;
    QLabel* emptyLabel() const { return m_empty; }
    // The confirmation on screen, if any, and the group it would forget.
    QMessageBox* forgetAlert() const;
    const std::optional<SyncDeviceGroup>& pendingForget() const { return m_pendingForget; }
    QAbstractButton* confirmForgetButton() const { return m_confirmButton; }
    QAbstractButton* cancelForgetButton() const { return m_cancelButton; }

private:
    void rebuild();
    QWidget* makeRow(const SyncDeviceGroup& group, int index);
    void askToForget(const SyncDeviceGroup& group);

    SyncDevicesSheetDeps m_deps;
    std::vector<SyncDeviceGroup> m_groups;
    std::vector<QWidget*> m_rows;
    std::vector<QAbstractButton*> m_forgetButtons;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_empty = nullptr;
    std::optional<SyncDeviceGroup> m_pendingForget;
    QPointer<QMessageBox> m_alert;
    QAbstractButton* m_confirmButton = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
};

} // namespace tulvo
