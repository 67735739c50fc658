#pragma once

// The windows and the desktop that presentation mode drives, as interfaces: the controller works
// only through these, so tests drive it with in-memory doubles, and the window area implements them
// with Qt widgets on X11.
//
// Coordinates are global logical pixels as Qt gives them (origin at the top-left corner of the
// desktop, y down). A display is known by its display ID, stable while the display stays connected.
// Everything here is used on the main thread.

#include "annotation/RGBAColor.h"
#include "core/Subscription.h"
#include "livedrawing/LiveDrawingControls.h"
#include "livedrawing/LiveDrawingSurface.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveTools.h"
#include "presentation/PresentationEffect.h"
#include "presentation/PresentationToolbarDock.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class LiveContextMenuAction;
struct LiveContextMenuContext;
class PresentationToolbarModel;

using PresentationDisplayID = std::uint32_t;

// One display as presentation mode sees it.
struct PresentationScreen {
    PresentationDisplayID displayID = 0;
    // The whole display.
    QRect frame;
    // The part of the display that panels and docks leave free.
    QRect visibleFrame;
    // Device pixels per logical pixel.
    double scale = 1.0;

    bool operator==(const PresentationScreen&) const = default;
};

// The displays, the pointer and the pointer's buttons.
class PresentationDesktop {
public:
    // What a watched press was.
    enum class Press { left, right, other, scroll };

    virtual ~PresentationDesktop() = default;

    // The connected displays in the desktop's order (the first is the primary one).
    virtual std::vector<PresentationScreen> screens() const = 0;
    // The pointer's location now.
    virtual QPoint pointerLocation() const = 0;
    // The modifiers held down now (KeyFlags).
    virtual std::uint64_t modifierFlags() const = 0;
    // Calls `changed` after every change of the displays (added, removed, moved, resized), until
    // the subscription ends.
    virtual Subscription observeScreenChanges(std::function<void()> changed) = 0;
    // Calls `pressed` for every button press and wheel turn anywhere on the desktop (observed only:
    // the press still reaches whoever it is for), until the subscription ends. None when the desktop
    // cannot report them.
    virtual std::optional<Subscription> watchPointerPresses(std::function<void(Press press)> pressed) = 0;

protected:
    PresentationDesktop() = default;
    PresentationDesktop(const PresentationDesktop&) = default;
    PresentationDesktop& operator=(const PresentationDesktop&) = default;
};

// Pointer and keyboard effects layer of a surface: the highlight that follows the pointer, click
// ripples and the key pill. Points are local to the surface.
class PresentationEffectsLayer {
public:
    virtual ~PresentationEffectsLayer() = default;

    // Hides the highlight and the key pill.
    virtual void reset() = 0;
    // The highlight's colour.
    virtual void setHighlight(const QColor& color) = 0;
    virtual void hideSpotlight() = 0;
    // Shows or hides the highlight, centred on `point`.
    virtual void updateSpotlight(QPointF point, bool visible) = 0;
    virtual void ripple(QPointF point) = 0;
    virtual void showKeyCombo(const QString& text, bool isPlainChar) = 0;
    virtual void hideKeyPill() = 0;

protected:
    PresentationEffectsLayer() = default;
    PresentationEffectsLayer(const PresentationEffectsLayer&) = default;
    PresentationEffectsLayer& operator=(const PresentationEffectsLayer&) = default;
};

// The dimming layer of a surface with a clear circle around the pointer.
class PresentationSpotlightLayer {
public:
    virtual ~PresentationSpotlightLayer() = default;

    virtual double radius() const = 0;
    virtual void setRadius(double radius) = 0;
    // Whether the dimming is wanted at all.
    virtual bool isOn() const = 0;
    virtual void setOn(bool on) = 0;
    // Hides the wash when `visible` is false; else shows it (when on) with the clear circle at
    // `point` (surface-local).
    virtual void update(QPointF point, bool visible) = 0;
    // Lays the layer out again after its surface changed size.
    virtual void setNeedsLayout() = 0;

protected:
    PresentationSpotlightLayer() = default;
    PresentationSpotlightLayer(const PresentationSpotlightLayer&) = default;
    PresentationSpotlightLayer& operator=(const PresentationSpotlightLayer&) = default;
};

// The overlay of one presented display: a frameless, always-on-top window covering the display's
// frame that holds, back to front, the backdrop, the spotlight, the effects and the canvas. It is
// shown when made and lets every click through until told otherwise.
class PresentationSurface : public LiveDrawingSurface {
public:
    virtual PresentationDisplayID displayID() const = 0;
    // Whether the window may take the keyboard focus.
    virtual void setAllowsKey(bool allows) = 0;
    virtual PresentationEffectsLayer& effects() = 0;
    virtual PresentationSpotlightLayer& spotlight() = 0;
    // Shows the backdrop behind the ink: clear, dimmed, whiteboard or blackboard.
    virtual void applyBackdrop(LiveAnnotationBackdrop backdrop) = 0;

protected:
    PresentationSurface() = default;
    PresentationSurface(const PresentationSurface&) = default;
    PresentationSurface& operator=(const PresentationSurface&) = default;
};

// The outline around a presented display, in a click-through window of its own. It starts hidden.
class PresentationFrameIndicator {
public:
    virtual ~PresentationFrameIndicator() = default;

    virtual void setFrame(const QRect& frame) = 0;
    // Fades the outline in or out.
    virtual void setVisible(bool visible) = 0;
    // Whether the outline is shown (or fading in) now.
    virtual bool isVisible() const = 0;
    // True hides the window at once, without fading, for a grab of the screen; false puts it back as
    // setVisible() last left it.
    virtual void setHiddenForCapture(bool hidden) = 0;
    // Hides the window and drops its content; the indicator is not used again.
    virtual void close() = 0;

protected:
    PresentationFrameIndicator() = default;
    PresentationFrameIndicator(const PresentationFrameIndicator&) = default;
    PresentationFrameIndicator& operator=(const PresentationFrameIndicator&) = default;
};

// What the toolbar's buttons do.
struct PresentationToolbarActions : LiveDrawingToolbarActions {
    std::function<void()> toggleMode;
    std::function<void()> toggleMagnifier;
    // The anchor is the button's rectangle; none when it cannot be known.
    std::function<void(std::optional<QRect> anchor)> presentEffectsMenu;
    std::function<void(std::optional<QRect> anchor)> presentSnapshotMenu;
    std::function<void()> close;
};

// What the toolbar tells its owner.
struct PresentationToolbarCallbacks {
    // After the user dragged the floating toolbar: its new place as fractions of the free room of
    // its host display's visible frame (PresentationLayout::toolbarRelativeOrigin), each 0 ... 1.
    std::function<void(QPointF relativeOrigin)> onMoved;
    // The dock after the user docked or undocked the toolbar (none: floating).
    std::function<void(const std::optional<PresentationDockPlacement>& dock)> onDockChanged;
    // The displays the toolbar may be placed on.
    std::function<std::vector<PresentationScreen>()> allowedScreens;
    // A right click on the toolbar, at this global point.
    std::function<void(QPoint point)> onRightClick;
};

// The floating toolbar of presentation mode.
class PresentationToolbarWindow {
public:
    virtual ~PresentationToolbarWindow() = default;

    // Builds and shows the toolbar on `screen`, docked when `dock` is given, else at the stored
    // floating position. The model must outlive the toolbar's showing.
    virtual void show(PresentationToolbarModel& model, const PresentationToolbarActions& actions,
                      const PresentationScreen& screen,
                      const std::optional<PresentationDockPlacement>& dock) = 0;
    // Hides the toolbar and forgets its views and model.
    virtual void close() = 0;
    // The display of the dock when docked; else the one holding the window's centre; else one
    // the window overlaps; else none.
    virtual std::optional<PresentationScreen> hostScreen() const = 0;
    // A floating toolbar goes to its stored position on `screen` (or its default place); a docked
    // one is docked at its edge of `screen`.
    virtual void moveTo(const PresentationScreen& screen) = 0;
    // Undocks the toolbar and puts it in its default place on its display.
    virtual void resetPosition() = 0;
    // Whether the window exists (between show() and close()).
    virtual bool hasPanel() const = 0;
    // After the displays changed: a floating toolbar is moved back inside `screen`'s visible frame
    // (PresentationLayout::clampedToolbarOrigin); a docked one is docked again on `screen`.
    virtual void keepWithin(const PresentationScreen& screen) = 0;
    // Raises the window above the surfaces without taking the focus.
    virtual void orderFront() = 0;
    // True hides the window at once for a grab of the screen; false shows it again.
    virtual void setHiddenForCapture(bool hidden) = 0;

protected:
    PresentationToolbarWindow() = default;
    PresentationToolbarWindow(const PresentationToolbarWindow&) = default;
    PresentationToolbarWindow& operator=(const PresentationToolbarWindow&) = default;
};

// The magnifying lens that follows the pointer.
class PresentationMagnifierWindow {
public:
    virtual ~PresentationMagnifierWindow() = default;

    // Shows the lens at the pointer and starts following it. Twice is once.
    virtual void start() = 0;
    // Hides the lens; a picture still being grabbed is dropped.
    virtual void stop() = 0;
    virtual void setZoom(double zoom) = 0;
    // After the displays changed: forgets what it knew of them and puts the lens back beside the
    // last pointer location.
    virtual void reseat() = 0;
    // The lens window's X id; none while it has none.
    virtual std::optional<std::uint32_t> windowID() const = 0;

protected:
    PresentationMagnifierWindow() = default;
    PresentationMagnifierWindow(const PresentationMagnifierWindow&) = default;
    PresentationMagnifierWindow& operator=(const PresentationMagnifierWindow&) = default;
};

// One row of a plain pop-up menu.
struct PresentationMenuItem {
    QString title;
    // The key shown beside the row; empty for none.
    QString keyEquivalent;
    // The modifiers shown with it (KeyFlags).
    std::uint64_t keyModifiers = 0;
    // What the choice reports.
    int tag = 0;
    // Shown with a check mark.
    bool isOn = false;

    bool operator==(const PresentationMenuItem&) const = default;
};

// Pop-up menus: the plain menus of the toolbar's buttons and the live context menu of the toolbar.
class PresentationMenus {
public:
    virtual ~PresentationMenus() = default;

    // The height the menu of `items` will have.
    virtual int menuHeight(const std::vector<PresentationMenuItem>& items) const = 0;
    // Pops the menu up with its top-left corner at `topLeft` and calls `chosen` with the tag of the
    // row chosen, if any. Does not wait for the choice.
    virtual void popUp(const std::vector<PresentationMenuItem>& items, QPoint topLeft,
                       std::function<void(int tag)> chosen) = 0;
    // Pops the live context menu of `context` up at `point`; `chosen` receives the command chosen
    // and `closed` is called when the menu has closed (after `chosen`). Does not wait.
    virtual void popUpLiveMenu(const LiveContextMenuContext& context, QPoint point,
                               std::function<void(const LiveContextMenuAction& action)> chosen,
                               std::function<void()> closed) = 0;
    // Whether a live context menu is open now.
    virtual bool isLiveMenuTracking() const = 0;

protected:
    PresentationMenus() = default;
    PresentationMenus(const PresentationMenus&) = default;
    PresentationMenus& operator=(const PresentationMenus&) = default;
};

// The pointer and keyboard effects over every surface (highlight, spotlight, click ripples, key
// pill): the controller refreshes them when presentation starts, when the presented displays or the
// effect switches change and when the settings change, hands over each surface it makes, and stops
// them when presentation ends.
class PresentationEffectsControl {
public:
    // The surfaces in the controller's order, asked afresh each time.
    using SurfaceSupplier = std::function<std::vector<PresentationSurface*>()>;

    virtual ~PresentationEffectsControl() = default;

    // Reads the effect switches, colour and radius again and applies them to every surface;
    // starts and stops the event sources the switched-on effects need.
    virtual void refresh() = 0;
    // Gives a surface made while presentation runs the current colour, radius and spotlight switch.
    virtual void adopt(PresentationSurface& surface) = 0;
    // Switches every effect off and stops every event source. Twice is once.
    virtual void stop() = 0;
    // The switches in force; an effect not listed is off.
    virtual std::map<PresentationEffect, bool> options() const = 0;

protected:
    PresentationEffectsControl() = default;
    PresentationEffectsControl(const PresentationEffectsControl&) = default;
    PresentationEffectsControl& operator=(const PresentationEffectsControl&) = default;
};

// Makes the windows of presentation mode.
class PresentationWindowFactory {
public:
    virtual ~PresentationWindowFactory() = default;

    // `keys` takes the keys typed into the surface; it outlives the surface.
    virtual std::unique_ptr<PresentationSurface> makeSurface(const PresentationScreen& screen,
                                                             LiveDrawingKeyTaking& keys) = 0;
    virtual std::unique_ptr<PresentationFrameIndicator>
    makeFrameIndicator(const PresentationScreen& screen) = 0;
    virtual std::unique_ptr<PresentationToolbarWindow>
    makeToolbar(PresentationToolbarCallbacks callbacks) = 0;
    // The lens, at `zoom`.
    virtual std::unique_ptr<PresentationMagnifierWindow> makeMagnifier(double zoom) = 0;

protected:
    PresentationWindowFactory() = default;
    PresentationWindowFactory(const PresentationWindowFactory&) = default;
    PresentationWindowFactory& operator=(const PresentationWindowFactory&) = default;
};

} // namespace tulvo
