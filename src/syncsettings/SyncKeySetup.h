#pragma once

// The sheet that gives this computer the account's sync key when sync is first switched on with a
// server: on the first device it makes a key and shows its recovery code once (with a copy button
// when the application offers a concealed copy), and finishes only after the user confirms the code
// is saved; on another device it takes the recovery code typed in, and refuses a mistyped one with a
// clear line. The key goes to the secret service (service "app.tulvo.sync", account: the server
// identity followed by "#key"), never to a file; the sheet reports `keyStored` once it is there.
// Closing the sheet before drops the key.
//
// The secret service is written on the background executor; its answer comes on the main queue and
// is dropped once the sheet is gone.
//
// Main thread.

#include "core/Lifetime.h"
#include "syncdata/SyncKey.h"

#include "settingswindow/SettingsSheet.h"

#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class SecretStore;
class SyncSettingsRequests;

struct SyncKeySetupDeps {
    const Localizer& texts;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<SecretStore> secrets;
    SyncSettingsRequests& requests;
    // The secret service's account of the key.
    QString keyAccount;
};

class SyncKeySetup : public SettingsSheet {
    Q_OBJECT
public:
    enum class Screen { choice, newKey, enterCode };

    explicit SyncKeySetup(SyncKeySetupDeps deps, QWidget* parent = nullptr);
    ~SyncKeySetup() override;

    // How a stored key is written to the secret service, and read back (SyncKey's stored text).
    static QString encodedKey(const SyncKey& key);
    static std::optional<SyncKey> decodedKey(const QString& stored);
    // The line for a refused recovery code.
    static QString refusalText(const SyncKeyError& error, const Localizer& texts);

    Screen screen() const { return m_screen; }
    QPushButton* firstDeviceButton() const { return m_firstDevice; }
    QPushButton* otherDeviceButton() const { return m_otherDevice; }
    // The recovery code shown on the new key's screen; empty before.
    QString shownCode() const;
    // Null when the application offers no concealed copy.
    QPushButton* copyButton() const { return m_copy; }
    QCheckBox* savedConfirmation() const { return m_saved; }
    QPushButton* finishButton() const { return m_finish; }
    QLineEdit* codeField() const { return m_code; }
    QPushButton* useCodeButton() const { return m_useCode; }
    // The problem line of the current screen.
    QLabel* problemLine() const;

Q_SIGNALS:
    void keyStored();

private:
    void showScreen(Screen screen);
    void makeNewKey();
    void useTypedCode();
    void store(const SyncKey& key);

    SyncKeySetupDeps m_deps;
    Screen m_screen = Screen::choice;
    std::optional<SyncKey> m_newKey;
    bool m_storing = false;
    QStackedWidget* m_screens = nullptr;
    QPushButton* m_firstDevice = nullptr;
    QPushButton* m_otherDevice = nullptr;
    QLabel* m_codeLabel = nullptr;
    QPushButton* m_copy = nullptr;
    QCheckBox* m_saved = nullptr;
    QPushButton* m_finish = nullptr;
    QLabel* m_newKeyProblem = nullptr;
    QLineEdit* m_code = nullptr;
    QPushButton* m_useCode = nullptr;
    QLabel* m_codeProblem = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
