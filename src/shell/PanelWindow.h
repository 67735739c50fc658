#pragma once

// The floating window that holds the clipboard panel: frameless, above ordinary windows, a tool
// window that the taskbar and the window switcher leave out. It is made with a display mode that it
// keeps for life (a change of the setting makes a new window): a movable, resizable window, or a
// strip across the bottom or the top of a screen.
//
// The window takes the keyboard only when asked to (PanelWindowController activates it); it never
// asks for it by itself. It tells its controller when it loses the keyboard and when the user ends
// a resize, and is dragged by its background in window mode.

#include "settings/Appearance.h"

#include <QWidget>

#include <memory>

class QSizeGrip;

namespace tulvo {

class PanelWindow final : public QWidget {
    Q_OBJECT

public:
    explicit PanelWindow(PanelDisplayMode displayMode, QWidget* parent = nullptr);
    ~PanelWindow() override;

    PanelDisplayMode displayMode() const { return m_displayMode; }
    bool isBar() const { return tulvo::isBar(m_displayMode); }

    // The panel's content, filling the window; the window owns it. Null clears it.
    void setRootView(std::unique_ptr<QWidget> view);
    QWidget* rootView() const { return m_rootView; }

    // Dark or light, and the background for it: bars are transparent, the window is opaque.
    void applyAppearance(bool dark);
    bool isDark() const { return m_dark; }

Q_SIGNALS:
    // Another window got the keyboard.
    void resignedKey();
    // The user finished resizing the window by its grip.
    void liveResizeEnded();
    // The window is on the screen and drew itself for the first time since it was shown.
    void exposed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Closes the menus and popups opened from inside the panel.
    void closePopups();

    const PanelDisplayMode m_displayMode;
    QWidget* m_rootView = nullptr;
    QSizeGrip* m_grip = nullptr;
    bool m_dark = false;
    bool m_exposed = false;
};

} // namespace tulvo
