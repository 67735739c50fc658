#pragma once

// Presentation mode: while it runs, every presented display is covered by a transparent surface on
// which the user draws live ink, with cursor effects, a backdrop, an optional magnifier, a frame
// around each presented display and a floating toolbar. The application makes one controller and
// hands it to whoever starts, stops or watches the mode (the tray and the global shortcuts, the
// capture side, the recording side, the settings page).
//
// The windows are reached through PresentationPlatform.h (the surfaces are the live drawing host's,
// src/livedrawing); the keyboard through the one global keyboard watcher (observing only), as the
// host watches it; preferences through the settings service.
//
// Input modes: `passthrough` leaves the desktop alone, `annotate` draws until switched off,
// `transient` draws while the draw modifier is held. A quick tap of the draw modifier (pressed
// alone and released within 0.3 s, with no key, click or scroll meanwhile) toggles between drawing
// and passing through, measured from the mode the press found.
//
// Every change of presentation state ends with one broadcast: the toolbar model's ink flag is
// refreshed, `onStateChange` is called and `didChange` is told. Displays are walked in ascending
// display-ID order.
//
// Main thread only. Every callback, delayed work and watcher the controller installs is bound to its
// lifetime and does nothing once it is gone.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Observers.h"
#include "core/Subscription.h"
#include "livedrawing/LiveDrawingControls.h"
#include "livedrawing/LiveDrawingKeyboard.h"
#include "liveoverlay/LiveContextMenu.h"
#include "liveoverlay/LiveToolMemory.h"
#include "presentation/PresentationInputMode.h"
#include "presentation/PresentationKeyPress.h"
#include "presentation/PresentationPlatform.h"
#include "presentation/PresentationScope.h"
#include "presentation/PresentationToolbarModel.h"
#include "product/BuildTarget.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct PresentationSettings;
class BackgroundExecutor;
class DisplayCapturing;
class Localizer;
class MainQueue;
class SettingsService;
class ToastShowing;

namespace editor {
class EditorClipboard;
}

class PresentationController final : public LiveContextMenuHost,
                                     public LiveDrawingKeyTaking,
                                     public LiveDrawingControls,
                                     private LiveDrawingKeyboard::Host {
public:
    struct Deps {
        SettingsService& settings;
        PresentationDesktop& desktop;
        PresentationWindowFactory& windows;
        PresentationMenus& menus;
        // The one watcher of every application's keyboard (modifier changes and key presses).
        GlobalKeyboardMonitor& keyboard;
        // Delayed work (remembering a tool choice) and the return of snapshot grabs.
        std::shared_ptr<MainQueue> mainQueue;
        // Grabs of the screen run here, off the main thread.
        BackgroundExecutor& executor;
        DisplayCapturing& displays;
        ToastShowing& toasts;
        const Localizer& texts;
        // The clipboard the canvases copy, cut and paste elements through.
        const editor::EditorClipboard& pasteboard;
        // Makes the cursor effects over the surfaces the supplier gives.
        std::function<std::unique_ptr<PresentationEffectsControl>(
            PresentationEffectsControl::SurfaceSupplier)>
            makeEffects;
        BuildTarget target = BuildTarget::current();
    };

    // How long a tool must stay chosen before it is remembered.
    static constexpr double kSaveToolDelay = LiveToolMemory::kDelay;
    // A press and release of the draw modifier closer than this is a tap.
    static constexpr double kTapInterval = 0.3;
    // The size of new text on the surfaces.
    static constexpr double kCanvasFontSize = 28;
    // How long the snapshot toasts stay.
    static constexpr double kToastSeconds = 1.6;
    // How long the desktop gets to repaint what the toolbar and the frames covered before a grab
    // with the background (other programs redraw the uncovered parts themselves).
    static constexpr double kCaptureSettleDelay = 0.05;
    // How far a pop-up menu keeps from its anchor.
    static constexpr int kMenuAnchorGap = 4;

    explicit PresentationController(Deps deps);
    ~PresentationController() override;
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    // ---- Lifecycle (PresentationController.cpp)

    // Starts the mode: drawing when `annotating` is true, passing through when false, and as the
    // preference says when none. When already running, true switches to drawing and anything else
    // does nothing. A start that finds no display stays inactive.
    void start(std::optional<bool> annotating = std::nullopt);
    // Ends the mode; nothing when inactive.
    void stop();
    // stop() when active, else start().
    void toggle();
    // Stores the scope; while active, presents the displays of the new scope.
    void setScope(PresentationScope scope);
    void toggleScope();
    // After any presentation setting changed: applies the tool, colour, ink lifetime, effects and
    // zoom while active; nothing while inactive.
    void settingsDidChange();

    bool isActive() const { return m_isActive; }
    PresentationInputMode mode() const { return m_mode; }
    // The X ids of the surfaces in display order, then of the magnifier's lens; empty while
    // inactive. Recordings keep these windows in the picture.
    std::vector<std::uint32_t> overlayWindowIDs() const;
    // "menu.presentStop" while active, else "menu.present".
    QString menuTitleKey() const;

    const std::optional<QString>& exitHotkeyName() const { return m_exitHotkeyName; }
    // Also shown by the toolbar's exit button.
    void setExitHotkeyName(std::optional<QString> name);
    // The modifiers (KeyFlags) that draw while held; none turns holding and tapping off.
    const std::optional<std::uint64_t>& drawModifier() const { return m_drawModifier; }
    void setDrawModifier(std::optional<std::uint64_t> modifier) { m_drawModifier = modifier; }

    PresentationToolbarModel& toolbarModel() { return m_toolbarModel; }
    const PresentationToolbarModel& toolbarModel() const { return m_toolbarModel; }
    // The surfaces in ascending display-ID order.
    std::vector<PresentationSurface*> orderedSurfaces() const;

    // Called after every broadcast change of state.
    std::function<void()> onStateChange;
    // Receives the PNG of each snapshot.
    std::function<void(const QByteArray& png)> onSnapshot;
    // Told after every broadcast change of state (after onStateChange).
    Observers<> didChange;

    // ---- Input modes and watchers (PresentationInput.cpp)

    // Nothing while inactive or when already in `mode`.
    void setMode(PresentationInputMode mode);
    // Starts drawing when inactive; else switches between drawing and passing through.
    void toggleAnnotate();
    // A key pressed in one of the surfaces (which hold the keyboard while drawing): true when a
    // shortcut took it, so the surface swallows it.
    bool handleOwnKey(int key, Qt::KeyboardModifiers modifiers) override;
    // The same for a key press in the stored key-code vocabulary.
    bool handleOwnKeyPress(const PresentationKeyPress& press);

    // ---- Drawing controls (PresentationDrawing.cpp)

    // Applies the tool and starts drawing when passing through.
    void selectTool(annotation::AnnotationTool tool) override;
    void applyTool(annotation::AnnotationTool tool);
    void selectColor(const annotation::RGBAColor& color) override;
    void cycleColor(bool backward);
    void setBackdrop(LiveAnnotationBackdrop backdrop) override;
    void cycleBackdrop() override;
    void setMagnifier(bool on, bool persist);
    void toggleMagnifier();
    void toggleEffect(PresentationEffect effect);
    // The effects menu's rows report the effect's tag.
    void toggleEffectItem(int tag) override;
    // On the canvas under the pointer.
    void undo() override;
    void redo();
    // Clears every canvas and goes back from the eraser to the last drawing tool.
    void clearAll() override;

    // ---- Toolbar and menus (PresentationToolbarWiring.cpp)

    // The toolbar's right-click menu at a global point; only while active.
    void presentToolbarMenu(QPoint point);
    // The menu of the effect switches next to an anchor (at the pointer without one).
    void presentEffectsMenu(std::optional<QRect> anchor);
    // Where a menu of `menuHeight` opens next to `anchor`: below it, 4 pixels clear, when it fits
    // on the anchor's display, else above it.
    static QPoint menuOrigin(const QRect& anchor, int menuHeight,
                             const std::vector<PresentationScreen>& screens);

    // LiveContextMenuHost: the menus of the surfaces' canvases.
    std::optional<LiveContextMenuEnvironment> contextMenuEnvironment(LiveAnnotationCanvas& canvas) override;
    void perform(const LiveContextMenuAction& action, LiveAnnotationCanvas& canvas) override;
    void contextMenuDidClose(LiveAnnotationCanvas& canvas) override;

    // ---- Snapshots (PresentationSnapshots.cpp)

    // Of the display under the pointer (else the first): the screen with the ink when
    // `withBackground`, else the ink alone on a transparent image. The PNG goes to onSnapshot.
    void saveSnapshot(bool withBackground);
    // The menu of the two snapshot kinds next to an anchor.
    void presentSnapshotMenu(std::optional<QRect> anchor);
    // The snapshot menu's rows: 1 with the background, anything else the ink alone.
    void snapshotItem(int tag);

private:
    // ---- Lifecycle
    // The display under the pointer, else the first; none without displays.
    std::optional<PresentationScreen> pointerScreen() const;
    std::vector<PresentationScreen> presentedScreens() const;
    void rebuildSurfaces();
    void configureCanvases();
    void tearDown(PresentationSurface& surface);
    void closeFrame(PresentationDisplayID displayID);
    void observeScreenChanges();
    void screensDidChange();
    void rehomeToolbar(bool evenWithoutPresentedScreens);
    void reseatMagnifier();
    void refreshEffectsOn();
    void refreshHasInk();
    void broadcast();
    PresentationEffectsControl& effects();
    std::map<PresentationEffect, bool> effectOptions() const;
    const PresentationSettings& preferences() const;

    // ---- Input modes and watchers
    void applyInteractivity();
    void applySurfaceInteractivity();
    void stopMonitors();
    // LiveDrawingKeyboard::Host
    std::vector<LiveDrawingSurface*> drawingSurfaces() override;
    void drawModifiersChanged(std::uint64_t flags, double timestamp) override;
    void desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags) override;
    // Whether the draw key counts as held with `flags` in the current mode.
    bool drawKeyCountsAsHeld(std::uint64_t flags) const;
    void applyDrawKeyHeld(bool held);
    void beginTapWatch(double at);
    void endTapWatch();
    void finishGestures();

    // ---- Keyboard shortcuts (PresentationShortcuts.cpp)
    bool handleKeyPress(const PresentationKeyPress& press);
    // The canvas of the surface under the pointer, else of the first surface.
    LiveAnnotationCanvas* canvasWithPointer() const;
    PresentationSurface* surfaceWithPointer() const;

    // ---- Toolbar and menus
    void showToolbar();
    PresentationToolbarActions toolbarActions();
    std::optional<PresentationScreen> toolbarScreen() const;
    LiveContextMenuEnvironment environment() const;
    void popUp(const std::vector<PresentationMenuItem>& items, std::optional<QRect> anchor,
               std::function<void(int tag)> chosen);

    // ---- Snapshots
    void deliverSnapshot(const std::optional<QByteArray>& png);

    Deps m_deps;
    // What the effects' surface supplier holds weakly: gone with the controller.
    std::shared_ptr<PresentationController*> m_self;

    // ---- Lifecycle
    bool m_isActive = false;
    PresentationInputMode m_mode = PresentationInputMode::passthrough;
    std::optional<std::uint64_t> m_drawModifier;
    std::map<PresentationDisplayID, std::unique_ptr<PresentationSurface>> m_surfaces;
    std::optional<PresentationDisplayID> m_presentedDisplayID;
    std::optional<QString> m_exitHotkeyName;
    PresentationToolbarModel m_toolbarModel;
    std::unique_ptr<PresentationToolbarWindow> m_toolbar;
    std::unique_ptr<PresentationEffectsControl> m_effects;
    std::unique_ptr<PresentationMagnifierWindow> m_magnifier;
    std::map<PresentationDisplayID, std::unique_ptr<PresentationFrameIndicator>> m_frames;
    std::optional<Subscription> m_screenObserver;

    // ---- Input modes and watchers
    LiveDrawingKeyboard m_keyboard;
    bool m_drawKeyHeld = false;
    std::optional<double> m_modifierDownAt;
    // The mode the press of a possible tap found: the tap toggles from it.
    PresentationInputMode m_modeAtModifierDown = PresentationInputMode::passthrough;
    bool m_tapSpoiled = false;
    std::optional<Subscription> m_tapSpoilWatch;

    // ---- Drawing controls
    LiveToolMemory m_toolMemory;

    // ---- Toolbar and menus
    bool m_toolbarMenuOpen = false;

    // Last: ends first, so no bound work runs while the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
