#pragma once

// The sync sub-page of the clipboard settings: switching sync of the history on and off, its state
// as the sync status model publishes it (running or not, the last sync, uploads, the last error,
// counts, cloud usage, devices), a sync at once, the doors to the sync details and synced devices
// sheets, erasing the cloud data after a confirmation, the three size limits of synced content, and
// the sync server with its password. The page does no sync work: settings go to the settings
// service and every action is a request the application answers.
//
// While sync cannot run here (no complete server, or no sync engine in this build) the sync group
// says so and shows nothing else; the server group stays, so a server can be set up. When sync is
// first switched on with a server and this computer has no sync key yet, the key set-up sheet
// comes first, and sync goes on only once the key is stored.
//
// While shown, the page asks for a status refresh at once and every 5 seconds.
//
// Main thread.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"

#include "settingswindow/SettingsPageScroll.h"
#include "sync/OwnerAuthentication.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class SecretStore;
class SettingsGroupView;
class SettingsNavigator;
class SettingsService;
class SettingsSwitch;
class SyncDetailsSheet;
class SyncDevicesSheet;
class SyncKeySetup;
class SyncServerGroup;
class SyncServerProbing;
class SyncSettingsRequests;
class SyncStatusModel;

struct SyncSettingsPageDeps {
    SettingsService& settings;
    const Localizer& texts;
    SettingsNavigator& navigator;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    // The interface language, for relative times.
    QString languageCode;
    const SyncStatusModel& status;
    SyncSettingsRequests& requests;
    std::shared_ptr<BackgroundExecutor> executor;
    // The secret service under "app.tulvo.sync": the server's password and the sync key.
    std::shared_ptr<SecretStore> secrets;
    // Null: the server group offers no connection check.
    std::shared_ptr<SyncServerProbing> probing;
};

// An option of an asset-limit picker: its stored value and its label (a literal or a key).
struct SyncLimitOption {
    std::int64_t value;
    const char16_t* label;
    bool literal;
};
inline constexpr std::array<SyncLimitOption, 5> kUploadLimitOptions{{
    {0, u"sync.assets.off", false},
    {5, u"5 MB", true},
    {20, u"20 MB", true},
    {50, u"50 MB", true},
    {10000, u"sync.assets.unlimited", false},
}};
inline constexpr std::array<SyncLimitOption, 3> kPrefetchOptions{{
    {0, u"sync.assets.prefetch.never", false},
    {10, u"\u2264 10 MB", true},
    {10000, u"sync.assets.unlimited", false},
}};
inline constexpr std::array<SyncLimitOption, 3> kFileContentOptions{{
    {0, u"sync.assets.fileContent.off", false},
    {20, u"\u2264 20 MB", true},
    {100, u"\u2264 100 MB", true},
}};

// The error text shown for the status model's last error: quota errors and undecryptable originals
// get their own sentences, anything else is shown as it is.
QString friendlySyncError(const QString& raw, const Localizer& texts);

class ClipboardSyncSubPage : public SettingsPageScroll {
    Q_OBJECT
public:
    static constexpr double kRefreshIntervalSeconds = 5;
    static constexpr double kSyncingNowSeconds = 4;
    static constexpr double kDimmedOpacity = 0.55;

    explicit ClipboardSyncSubPage(SyncSettingsPageDeps deps, QWidget* parent = nullptr);
    ~ClipboardSyncSubPage() override;

    // Whether the sync group shows its full form (sync can run here).
    bool showsSyncControls() const;
    // The text of the not-available form; empty in the full form.
    QString unavailableText() const;
    SettingsGroupView* syncGroup() const { return m_syncGroup; }
    SettingsGroupView* assetsGroup() const { return m_assetsGroup; }
    SyncServerGroup* serverGroup() const { return m_server; }

    // Null in the not-available form.
    SettingsSwitch* syncSwitch() const { return m_switch; }
    QWidget* statusBlock() const { return m_block; }
    QLabel* statusText() const { return m_stateText; }
    QLabel* timeText() const { return m_timeText; }
    // Why the last erase could not be asked for; hidden otherwise.
    QLabel* eraseNote() const { return m_eraseNote; }
    QPushButton* syncNowButton() const { return m_syncNow; }
    QWidget* syncingSpinner() const { return m_spinner; }
    QWidget* uploadRow() const { return m_uploadRow; }
    QProgressBar* uploadProgress() const { return m_uploadBar; }
    QLabel* uploadText() const { return m_uploadText; }
    QWidget* errorRow() const { return m_errorRow; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* syncedCountText() const { return m_syncedCount; }
    QPushButton* detailsButton() const { return m_detailsButton; }
    QWidget* usageRow() const { return m_usageRow; }
    QLabel* usageText() const { return m_usageText; }
    QLabel* deviceCountText() const { return m_deviceCount; }
    QPushButton* devicesButton() const { return m_devicesButton; }
    QPushButton* eraseButton() const { return m_eraseButton; }

    QComboBox* uploadLimitPicker() const { return m_uploadLimit; }
    QComboBox* prefetchPicker() const { return m_prefetch; }
    QComboBox* fileContentPicker() const { return m_fileContent; }

    bool isSyncingNow() const { return m_syncingNow; }
    // The presentations on screen, if any.
    QMessageBox* eraseAlert() const;
    QAbstractButton* eraseConfirmButton() const { return m_eraseConfirm; }
    QAbstractButton* eraseCancelButton() const { return m_eraseCancel; }
    SyncDetailsSheet* detailsSheet() const;
    SyncDevicesSheet* devicesSheet() const;
    SyncKeySetup* keySetup() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildSyncGroup();
    void buildFullForm();
    void refresh();
    void statusChanged();
    void switchFlipped(bool on);
    void openKeySetup(const QString& keyAccount);
    void syncNow();
    void askToErase();
    void openDetails();
    void openDevices();
    void scheduleRefresh();
    // The text's key for an owner check that could not be asked; empty for the others.
    static QString eraseNoteKey(OwnerCheck check);
    // Shows the text of `key` under the erase button; an empty key hides it.
    void showEraseNote(const QString& key);
    QString relativeTime(double at) const;

    SyncSettingsPageDeps m_deps;
    SettingsGroupView* m_syncGroup = nullptr;
    SettingsGroupView* m_assetsGroup = nullptr;
    SyncServerGroup* m_server = nullptr;
    bool m_fullForm = false;
    QString m_unavailableText;
    QLabel* m_unavailableLabel = nullptr;

    SettingsSwitch* m_switch = nullptr;
    QWidget* m_block = nullptr;
    QWidget* m_dot = nullptr;
    QLabel* m_eraseNote = nullptr;
    QWidget* m_eraseNoteRow = nullptr;
    QLabel* m_stateText = nullptr;
    QLabel* m_timeText = nullptr;
    QPushButton* m_syncNow = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_uploadRow = nullptr;
    QProgressBar* m_uploadBar = nullptr;
    QLabel* m_uploadText = nullptr;
    QWidget* m_errorDivider = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_syncedCount = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QWidget* m_usageDivider = nullptr;
    QWidget* m_usageRow = nullptr;
    QLabel* m_usageText = nullptr;
    QLabel* m_deviceCount = nullptr;
    QPushButton* m_devicesButton = nullptr;
    QPushButton* m_eraseButton = nullptr;

    QComboBox* m_uploadLimit = nullptr;
    QComboBox* m_prefetch = nullptr;
    QComboBox* m_fileContent = nullptr;

    bool m_syncingNow = false;
    Cancellable m_syncingNowEnd;
    Cancellable m_refreshTimer;
    std::optional<double> m_seenLastSyncAt;
    bool m_checkingKey = false;
    QPointer<QMessageBox> m_eraseAlert;
    QAbstractButton* m_eraseConfirm = nullptr;
    QAbstractButton* m_eraseCancel = nullptr;
    QPointer<SyncDetailsSheet> m_details;
    QPointer<SyncDevicesSheet> m_devices;
    QPointer<SyncKeySetup> m_keySetup;
    Subscription m_subscription;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
