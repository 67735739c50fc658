#pragma once

// The warning strip a settings page puts above its first group while a permission its features need
// is missing: it names the permission and what it is used for, and offers a button that asks for it
// where the desktop can ask or open a settings page for it. Where the ability cannot work on this
// desktop whatever is granted (no X11 display, a Wayland session), it shows too, and says why and
// what to do instead, with no button.
//
// It watches the permission itself: at once when it comes on screen, every 2 s while it is on screen
// (through the window's main queue, bound to the banner) and whenever the application becomes active.
// While the permission is granted the banner is hidden and takes no room. "On screen" is its parent's
// visibility, as the banner hides itself: the polling stops when the page is hidden (another page
// chosen, the window closed) and starts again, with an immediate check, when it is shown.
// Main thread.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "platform/SystemPermissionPlatform.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tulvo {

class SettingsRootView;

class SettingsPermissionBanner : public QWidget {
    Q_OBJECT
public:
    // Seconds between two checks while on screen.
    static constexpr double kPollSeconds = 2.0;
    static constexpr int kInset = 12;
    static constexpr int kSpacing = 10;
    static constexpr int kTextSpacing = 2;
    static constexpr int kMinimumGap = 12;
    static constexpr double kCornerRadius = 10;

    SettingsPermissionBanner(TulvoSystemPermission permission, SettingsRootView& root,
                             QWidget* parent = nullptr);
    ~SettingsPermissionBanner() override;

    TulvoSystemPermission permission() const { return m_permission; }
    // The last state seen: granted, and nothing on the desktop keeps the ability from working.
    bool isGranted() const { return m_granted; }
    // Reads the state now and shows or hides the banner.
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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watchParent();
    void startPolling();
    void stopPolling();
    void schedulePoll();

    TulvoSystemPermission m_permission;
    SettingsRootView& m_root;
    bool m_granted = true;
    bool m_polling = false;
    QPointer<QWidget> m_watchedParent;
    Cancellable m_pendingPoll;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_remedy = nullptr;
    QPushButton* m_grant = nullptr;
    Lifetime m_lifetime;
};

} // namespace tulvo
