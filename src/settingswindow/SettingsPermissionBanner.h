#pragma once

// The warning strip a settings page puts above its first group while a permission its features need
// is missing: it names the permission and what it is used for, and offers a button that asks for it
// where the desktop can ask or open a settings page for it. Where the desktop cannot give the ability
// at all (no X11 display, a Wayland session), it says why and what to do instead, with no button.
// It watches the permission itself: at once when it comes on screen, every 2 s while it is on screen
// and whenever the application becomes active; it is hidden, taking no room, while the permission is
// granted. Main thread.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "platform/SystemPermissionPlatform.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;

namespace tulvo {

class SettingsRootView;

class SettingsPermissionBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{2000};

    SettingsPermissionBanner(TulvoSystemPermission permission, SettingsRootView& root, QWidget* parent = nullptr);
    ~SettingsPermissionBanner() override;

    TulvoSystemPermission permission() const { return m_permission; }
    // The last grant state seen.
    bool isGranted() const { return m_granted; }
    // Reads the grant state now and shows or hides the strip.
    void recheck();

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    // Why the desktop cannot give the permission and what to do; shown only then.
    QLabel* remedyLabel() const { return m_remedy; }
    // Shown only where asking can do something.
    QPushButton* grantButton() const { return m_grant; }
    // Whether the polling runs (from coming on screen until leaving it).
    bool isPolling() const { return m_polling; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();
    void schedulePoll();

    TulvoSystemPermission m_permission;
    SettingsRootView& m_root;
    bool m_granted = true;
    bool m_polling = false;
    Cancellable m_pendingPoll;
    QWidget* m_strip = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_remedy = nullptr;
    QPushButton* m_grant = nullptr;
    Lifetime m_lifetime;
};

} // namespace tulvo
