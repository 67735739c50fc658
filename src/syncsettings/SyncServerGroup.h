#pragma once

// The sync page's server group: the host (or a local socket folder starting with "/"), port,
// database and user of the sync server, its password, and a check of the connection. The fields are
// written to the settings when editing ends; the password goes to the secret service (service
// "app.tulvo.sync", account "user@host:port/database"), never to the settings file. A remote host
// is only ever reached over TLS with its certificate checked, and the group says so; a host that
// would carry its own connection options is refused with a clear line.
//
// Secret-service calls and the connection check block, so they run on the background executor; their
// answers come back on the main queue and are dropped once the group is gone. The check's button
// is shown only when the application offers a check.
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncServerProbing.h"

#include "settingswindow/SettingsKit.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class SecretStore;
class SettingsService;

struct SyncServerGroupDeps {
    SettingsService& settings;
    const Localizer& texts;
    SettingsNavigator& navigator;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // The secret service under "app.tulvo.sync".
    std::shared_ptr<SecretStore> secrets;
    // Null: no connection check offered (no button).
    std::shared_ptr<SyncServerProbing> probing;
    // Called on the main thread once a password is stored; may be empty.
    std::function<void()> passwordStored;
};

class SyncServerGroup : public SettingsGroupView {
    Q_OBJECT
public:
    explicit SyncServerGroup(SyncServerGroupDeps deps, QWidget* parent = nullptr);
    ~SyncServerGroup() override;

    // The localization key of a problem of the fields.
    static QString problemKey(SyncServerSettings::Problem problem);
    // The line shown for a check's answer.
    static QString probeText(const SyncServerProbe& probe, const SyncServerSettings& server,
                             const Localizer& texts);

    QLineEdit* hostField() const { return m_host; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* databaseField() const { return m_database; }
    QLineEdit* userField() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    // Null when no check is offered.
    QPushButton* testButton() const { return m_test; }
    // The line under the fields: the last problem, check answer or password outcome.
    QLabel* statusLine() const { return m_status; }
    // How the server's database and account are made, above the fields.
    QLabel* setupNote() const { return m_setupNote; }
    bool isTesting() const { return m_testing; }

Q_SIGNALS:
    // The line under the fields changed.
    void statusShown(const QString& text);

private:
    void refresh();
    void writeFields();
    void savePassword();
    void testConnection();
    void showStatus(const QString& text, bool problem);

    SyncServerGroupDeps m_deps;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_setupNote = nullptr;
    QWidget* m_statusRow = nullptr; // shown while it has a button or something to say
    bool m_testing = false;
    Subscription m_subscription;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
