#pragma once

// The application's side of the clipboard panel window: it makes the window over the panel's view
// model, places and sizes it by the settings, shows it with the keyboard and hides it again, handing
// the keyboard back to the application the user came from, and runs the panel's key and click
// handling while it is shown.
//
// Focus on X11. A window gets the keyboard only by being activated, so showing the panel activates
// it through the window manager (as a pager would, which it does not refuse as focus stealing), and
// hiding it re-activates the application that was in front when the panel opened (the paste target,
// capturedApp()). Nothing else changes the paste target.
//
// Geometry is worked out in PanelPlacement's coordinates and converted once, here, to Qt's.
//
// Entry points for the rest of the application: openPanel() (remember the paste target and show),
// togglePanel() (the hotkey and the tray: hide a visible panel, else open it), showPanel() (show
// without touching the paste target), hide(), settingsChanged() (preview size, display mode),
// lookChanged() and languageChanged(), prepareForTermination().
//
// Main thread only. Deferred work (the second half of a hide, the check after the panel lost the
// keyboard) is tied to this object's lifetime.

#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "panel/PanelSettings.h"
#include "platform/Workspace.h"
#include "shell/PanelPlacement.h"
#include "shell/PanelWindowHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tulvo {

struct LookSettings;

class ApplicationControl;
class ClipboardPanelViewModel;
class KeyEventMonitoring;
class MainQueue;
class PanelKeyFilter;
class PanelWindow;

class PanelWindowController final : public QObject {
    Q_OBJECT

public:
    // A bar slides in this long, and out this long when the caller names no duration.
    static constexpr double kBarSlideInSeconds = 0.1;
    static constexpr double kBarSlideOutSeconds = 0.08;
    // The view model's slow close request.
    static constexpr double kSlowBarSlideOutSeconds = 0.18;
    // A panel asked for before the history's first page is in (just after launch) comes on screen
    // with that page, or after this long without it.
    static constexpr double kFirstPageWaitSeconds = 0.5;
    // How long after a dialog of the panel closed a loss of the keyboard is taken for the window
    // manager settling, and answered by asking for the keyboard again.
    static constexpr double kDialogSettleSeconds = 1.0;

    // Each reference must outlive the controller.
    struct Deps {
        ClipboardPanelViewModel& viewModel;
        std::shared_ptr<MainQueue> mainQueue;
        // The application in front and activation; none: the panel is shown and hidden without
        // handing the keyboard over (Qt's own activation request is used for the panel).
        ApplicationControl* applications = nullptr;
        // The desktop-wide watcher whose mouse-down events close the panel when they land outside it;
        // none: clicks elsewhere do not close it. A watcher of its own: it is started once the shown
        // panel has painted its first frame, and stopped on hide.
        KeyEventMonitoring* clickWatcher = nullptr;
        // The panel's content, the desktop's look, quitting, the settings window's keyboard and the log.
        PanelWindowHost& host;
    };

    explicit PanelWindowController(Deps deps, QObject* parent = nullptr);
    ~PanelWindowController() override;

    // Remembers the paste target (the application in front, or the last other one when this
    // application is in front) and shows the panel.
    void openPanel();
    // Shows the panel, making it on first use, placed by the settings, with the keyboard. Its first
    // frame has the clips: before the history has been listed once, it waits for that (at most
    // kFirstPageWaitSeconds, without holding up the main thread) and counts as opening meanwhile;
    // panelShown() is emitted once it is on screen.
    void showPanel();
    // Hides the panel: its position (in the last-position mode) and size are saved, it is ordered
    // out, then the paste target is activated, then `afterOrderOut` runs. `barSlideSeconds` applies to bars
    // only (none: kBarSlideOutSeconds).
    void hide(std::optional<double> barSlideSeconds = std::nullopt, std::function<void()> afterOrderOut = {});
    // The hotkey and the tray: a visible panel (also one sliding out) hides, one waiting for the
    // history stays closed, otherwise it opens.
    void togglePanel();

    // Another application became active; the last one that is not this application is the paste
    // target of a panel opened while this application is in front.
    void rememberExternalApp(const std::optional<RunningApplication>& app);
    const std::optional<RunningApplication>& capturedApp() const { return m_capturedApp; }
    const std::optional<RunningApplication>& lastExternalApp() const { return m_lastExternalApp; }

    // The panel's settings group changed (the application subscribes this): a new display mode makes a
    // new window (shown again when the old one was), a preview switched on or off resizes the window.
    // Compared with the settings of the previous call (at first, those the view model had when this
    // controller was made).
    void settingsChanged(const PanelSettings& current);
    // The look changed: the window follows a new light, dark or desktop choice.
    void lookChanged(const LookSettings& previous, const LookSettings& current);
    // The interface language changed: the window's title follows.
    void languageChanged();
    // The desktop switched between dark and light.
    void systemAppearanceChanged();
    // Screens came, went or changed size: a visible bar is laid again along the edge of the screen
    // that holds it (the one under the pointer when that screen is gone). A window, a hidden panel
    // and a bar sliding out are left alone.
    void screensChanged();
    // Saves the position and size and takes the panel's handling down; for the end of the process.
    void prepareForTermination();

    PanelWindow* panel() const;
    bool isPanelVisible() const;
    bool panelIsHiding() const { return m_panelIsHiding; }
    // Asked to show and waiting for the history's first page.
    bool panelIsOpening() const { return m_openingGeneration != 0; }

    // The operations behind the above, for the tests and the application's own callers.
    PanelWindow* makePanel();
    void destroyPanel();
    void positionPanel();
    void enforcePanelMinimumSize();
    void persistPanelOrigin();
    void persistPanelSize();
    void resizePanelForPreviewToggle(const PanelSettings& settings);
    void prepareForPanelDismissal();
    bool shouldKeepPanelVisibleAfterResigningKey() const;
    // Whether a point in Qt's screen coordinates lies on a visible window of this application.
    bool isPointInsideOwnWindows(const QPoint& globalPoint) const;
    // The panel's frame in placement coordinates (empty without a panel).
    PanelRect panelFrame() const;

Q_SIGNALS:
    void panelShown();
    // The panel is ordered out and the paste target asked to become active.
    void panelHidden();

private:
    ScreenLayout layout() const;
    void setPanelFrame(const PanelRect& frame);
    PanelRect barFrame(std::optional<std::size_t> preferred) const;
    void putPanelOnScreen();
    void activatePanel();
    void startClickWatcher();
    void stopClickWatcher();
    void onResignedKey();
    // A save or open dialog of the panel ended: the keyboard comes back to the panel still up.
    void windowFlagsChanged();
    void onClickSomewhere();
    void slideOutBar(double seconds, std::function<void()> done);
    void writeSettings(const std::function<void(PanelSettings&)>& change);
    // Escape, Ctrl+Q and Ctrl+L of the panel: commands of the window, registered while it lives.
    void registerWindowCommands();

    Deps m_deps;
    QPointer<PanelWindow> m_panel;
    std::unique_ptr<PanelKeyFilter> m_keyFilter;
    std::optional<RunningApplication> m_capturedApp;
    std::optional<RunningApplication> m_lastExternalApp;
    bool m_panelIsHiding = false;
    bool m_savePanelWasOpen = false;
    bool m_reclaimingAfterDialog = false;
    bool m_slideOutInProgress = false;
    bool m_clickWatcherRunning = false;
    // Non-zero while a show waits for the history; each wait has its own number.
    int m_openingGeneration = 0;
    int m_lastOpeningGeneration = 0;
    PanelSettings m_appliedSettings;
    Subscription m_windowCommands;
    // Last: ends first, so no deferred work reaches a half-destroyed controller.
    Lifetime m_lifetime;
};

} // namespace tulvo
