#pragma once

// The displays, the pointer and the modifiers as presentation mode sees them, from Qt's screens.
//
// Display IDs are the ids the display grabs give the displays (the RandR monitors on X11, see
// X11DisplayCapturer), so that the magnifier's streams and the snapshots read the display a surface
// covers: a Qt screen takes the id of the grabbed display of the same name, else of the same pixel
// rectangle; a screen that matches none (no grabbed displays known) takes its place in Qt's list
// plus one. The ids are read again after every change of the displays, and stay the same while a
// display stays connected. The primary screen comes first; the others keep Qt's order.
//
// Main thread only.

#include "core/Observers.h"
#include "platform/DisplayCapturing.h"
#include "presentation/PresentationPlatform.h"

#include <QMetaObject>

#include <functional>
#include <optional>
#include <vector>

class QScreen;

namespace tulvo::presentationview {

class QtPresentationDesktop final : public PresentationDesktop {
public:
    // The displays of the grabs, in the desktop's order; asked after each change of the displays.
    using GrabbedDisplays = std::function<std::vector<CaptureScreen>()>;
    // Watches presses anywhere on the desktop; none when it cannot.
    using PressWatch = std::function<std::optional<Subscription>(std::function<void(Press)>)>;

    QtPresentationDesktop(GrabbedDisplays displays, PressWatch presses);
    ~QtPresentationDesktop() override;
    QtPresentationDesktop(const QtPresentationDesktop&) = delete;
    QtPresentationDesktop& operator=(const QtPresentationDesktop&) = delete;

    std::vector<PresentationScreen> screens() const override;
    QPoint pointerLocation() const override;
    std::uint64_t modifierFlags() const override;
    Subscription observeScreenChanges(std::function<void()> changed) override;
    std::optional<Subscription> watchPointerPresses(std::function<void(Press press)> pressed) override;

    // The id of a display: the grabbed display of the same name, else of the same device-pixel
    // rectangle, else `position` + 1.
    static PresentationDisplayID displayID(const QString& name, const QRect& pixelFrame, int position,
                                           const std::vector<CaptureScreen>& grabbed);
    // Qt's modifiers as key flags: Ctrl is Command, Super is Control, Alt is Option.
    static std::uint64_t keyFlags(Qt::KeyboardModifiers modifiers);

private:
    void watchScreens();
    void screensChanged();

    GrabbedDisplays m_displays;
    PressWatch m_presses;
    mutable std::optional<std::vector<CaptureScreen>> m_grabbed;
    Observers<> m_changed;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<QMetaObject::Connection> m_screenConnections;
};

} // namespace tulvo::presentationview
