#pragma once

// The borderless, always-on-top tool window that holds a live canvas over one display. While
// `allowsKey` is true it may become the active (key) window and take the keyboard; while false the
// window manager is told it takes no focus (WM_HINTS input false), changed on the live window so the
// panel is never unmapped for it.
//
// X11 has no call that gives the keyboard away without activating another window, and the window that
// was active before us is not ours to know here: resignKeyWithoutHiding() takes the keyboard focus out
// of every widget of the panel, so no key reaches them, and leaves the panel on screen; the X input
// focus moves on with the user's next click or the window manager's own choice (the hosts make the
// panel pass clicks through at the same time). Main thread only.

#include <QWidget>

namespace tulvo::liveoverlayview {

class KeyableOverlayPanel : public QWidget {
    Q_OBJECT

public:
    explicit KeyableOverlayPanel(QWidget* parent = nullptr);

    bool allowsKey() const { return m_allowsKey; }
    void setAllowsKey(bool allowsKey);
    // Whether the panel may become the active window: `allowsKey`.
    bool canBecomeKey() const { return m_allowsKey; }

    // Clicks go through to the windows below (an empty input shape on X11) while true.
    void setMouseTransparent(bool transparent);
    bool isMouseTransparent() const;

    // When the panel is the active window: no widget of it keeps the keyboard; the panel stays shown.
    // Otherwise nothing.
    void resignKeyWithoutHiding();
    // The same for any window: the active one, when it is one of ours.
    static void handOffKey(QWidget* window);

private:
    void applyWindowFlag(Qt::WindowType flag, bool on);

    bool m_allowsKey = true;
};

} // namespace tulvo::liveoverlayview
