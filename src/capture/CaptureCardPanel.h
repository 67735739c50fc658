#pragma once

// The desktop side of the capture cards, as the card controller drives it: one window per card,
// the screens with their work areas, and the pointer. The application gives the controller a Qt
// implementation (a frameless, always-on-top tool window that never takes the keyboard); tests give
// it a fake.
//
// Coordinates are logical pixels in the X root window's space (origin top left, y down).

#include "capture/CaptureCardItem.h"
#include "settings/Appearance.h"
#include "settings/SettingsChoices.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

// The colours a card is drawn in: dark or light, and the accent.
struct CaptureCardTheme {
    bool isDark = false;
    AccentColor accentColor = AccentColor::graphite;
    bool operator==(const CaptureCardTheme&) const = default;
};

// What a card view is built from: the item, the corner it was laid out for, its colours, and the
// callbacks through which it reports the pointer. Every callback does nothing once its card is gone.
struct CaptureCardHost {
    CaptureCardItem item;
    // The pointer rests on the card (or its audio preview plays), or no longer does.
    std::function<void(bool hovered)> onHoverChange;
    // The close button, or a file drag of the card that was dropped somewhere.
    std::function<void()> onDismiss;
    // A swipe moved the card this far along its outward rail.
    std::function<void(double offset)> onSwipe;
    // A swipe was released this far out at this horizontal velocity (pixels per second).
    std::function<void(double offset, double velocity)> onSwipeEnd;
    // A swipe was given up (Escape).
    std::function<void()> onSwipeCancel;
    CaptureCardCorner corner = CaptureCardCorner::bottomRight;
    CaptureCardTheme theme;
};

enum class CaptureCardAnimationCurve { standard, easeIn, easeOut };

// One card's window. Main thread only.
class CaptureCardPanel {
public:
    virtual ~CaptureCardPanel() = default;

    // Replaces the card view with a new one built from `host` (so the view starts with fresh state).
    virtual void setContent(CaptureCardHost host) = 0;
    // The window's colour scheme; none follows the desktop.
    virtual void setColorScheme(std::optional<ColorScheme> scheme) = 0;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Shows the window above others without activating the application or taking the keyboard.
    virtual void orderFront() = 0;
    // Hides the window and drops its card view.
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;

    // Moves the window to `frame` and fades it to `alpha` (each when given) over `seconds`. A newer
    // animation of a property takes that property over from the one running. `completion` runs once,
    // on the main thread, after the animation's time is up, whether or not a newer one took over.
    virtual void animate(double seconds, CaptureCardAnimationCurve curve, std::optional<QRectF> frame,
                         std::optional<double> alpha, std::function<void()> completion) = 0;

protected:
    CaptureCardPanel() = default;
    CaptureCardPanel(const CaptureCardPanel&) = default;
    CaptureCardPanel& operator=(const CaptureCardPanel&) = default;
};

// A screen: its name tells it apart while it stays plugged in.
struct CaptureCardScreen {
    QString name;
    QRectF frame;
    // The frame without panels and docks.
    QRectF workArea;
    bool operator==(const CaptureCardScreen&) const = default;
};

class CaptureCardDesktop {
public:
    virtual ~CaptureCardDesktop() = default;

    // A new, hidden card window.
    virtual std::unique_ptr<CaptureCardPanel> makePanel() = 0;
    // The screens in the desktop's order.
    virtual std::vector<CaptureCardScreen> screens() const = 0;
    // The primary screen; none without screens.
    virtual std::optional<CaptureCardScreen> primaryScreen() const = 0;
    virtual QPointF cursorPosition() const = 0;

protected:
    CaptureCardDesktop() = default;
    CaptureCardDesktop(const CaptureCardDesktop&) = default;
    CaptureCardDesktop& operator=(const CaptureCardDesktop&) = default;
};

} // namespace tulvo
