#pragma once

// The application's owner of the settings window: one top-level window, made on the first show and
// reused for the rest of the process (its page, search text and history survive hiding). Its size
// and position are kept between runs (written a moment after each move or resize, and on hiding)
// and brought back onto a connected screen when the screen they were on has gone. The window
// follows the appearance and accent settings.
//
// While the window is active, Tab and Shift-Tab with no control focused (and Ctrl+Tab,
// Ctrl+Shift+Tab anywhere in it) step through the sections; other windows of the program never see
// their Tab taken.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace tulvo {

class SettingsNavigator;
class SettingsRootView;

class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 580;
    static constexpr int kMinHeight = 420;
    // How much of the window must lie on a screen for it to count as on that screen.
    static constexpr int kOnScreenOverlap = 120;
    // A move or resize is written this long after the last one, so a drag writes the settings once.
    static constexpr double kFrameSaveDelaySeconds = 0.5;

    explicit SettingsWindowController(SettingsWindowDeps deps, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Shows the window where it stands (on `screen` when it is made or lies off every screen),
    // brought back from minimized and forward.
    void show(QScreen* screen = nullptr);
    // Shows the window at a place.
    void open(const SettingsTarget& target, QScreen* screen = nullptr);
    // Whether the window has a page for the section in this build: a menu entry that leads to a
    // section it lacks is not offered.
    bool offers(SettingsSection section) const;
    void hide();
    bool isVisible() const;

    // None before the first show.
    QWidget* window() const;
    SettingsRootView* root() const;
    SettingsNavigator* navigator() const;

    // Whether `frame` overlaps one of `screens` by at least 120 by 120.
    static bool frameIsOnSomeScreen(const QRect& frame, const std::vector<QRect>& screens);
    // `frame` moved to the middle of `screen`, its size kept.
    static QRect centred(const QRect& frame, const QRect& screen);

Q_SIGNALS:
    // The window was shown or hidden (also by the window manager's close button or Escape).
    void visibilityChanged(bool visible);

private:
    class Window;
    class TabCycler;
    void create(QScreen* screen);
    void applyTheme();
    void saveFrame();
    // The window moved or was resized: the frame is written once it has kept still a moment.
    void frameChanged();
    std::optional<QRect> savedFrame() const;
    void placeOnScreen(QScreen* screen);

    SettingsWindowDeps m_deps;
    QPointer<Window> m_window;
    SettingsRootView* m_root = nullptr;
    TabCycler* m_tabCycler = nullptr;
    Subscription m_appearance;
    Cancellable m_pendingFrameSave;
    Lifetime m_lifetime;
};

} // namespace tulvo
