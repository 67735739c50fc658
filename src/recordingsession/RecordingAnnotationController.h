#pragma once

// Live drawing on the screen while a recording runs, a host of the live drawing host (src/livedrawing)
// as presentation mode is: one transparent overlay over the recorded region holds a live canvas (the
// recording includes it, so the ink is in the movie), a small toolbar offers the recording's six
// tools, the palette, undo and the backdrop, and the keyboard controls it through the one
// desktop-wide keyboard watcher (observing only) and the overlay's own keys.
//
// Modes: `off` lets every click through and hides the toolbar; `transient` draws while the draw
// modifier is held alone (adding Shift or another modifier while drawing keeps it on) and ends on
// its release; `locked` draws until toggled off (the heads-up display's drawing button) or Escape.
// The mode changes on the modifier change itself: there is no tap detection and no delay.
//
// The recording session makes one controller per recording and uses it in this order: construct,
// set `drawModifier`, prepare(), set `hudFrameProvider` and `onModeChange`, setSuspended() with
// whether presentation mode runs, set the backdrop and effect callbacks; during the session
// toggleLocked(), setSuspended(), follow() and showBackdrop(); at the end close().
//
// Geometry is global logical pixels, y down (as RecordingTarget::screenRect). Main thread only.
// Every callback, watcher and timer the controller hands out is bound to its lifetime and does
// nothing once it is gone.

#include "annotation/RGBAColor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "livedrawing/LiveDrawingControls.h"
#include "livedrawing/LiveDrawingKeyboard.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "liveoverlay/LiveContextMenu.h"
#include "liveoverlay/LiveToolMemory.h"
#include "liveoverlay/LiveTools.h"
#include "presentation/PresentationKeyPress.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

namespace editor {
class EditorClipboard;
}

class RecordingAnnotationController final : public LiveContextMenuHost,
                                            public LiveDrawingKeyTaking,
                                            public LiveDrawingControls,
                                            private LiveDrawingKeyboard::Host {
public:
    enum class Mode { off, transient, locked };

    struct Deps {
        RecordingAnnotationWindowFactory& windows;
        // The one watcher of every application's keyboard (modifier changes and key presses).
        GlobalKeyboardMonitor& keyboard;
        // The tool memory's timer.
        std::shared_ptr<MainQueue> mainQueue;
        // The clipboard the canvas copies, cuts and pastes elements through.
        const editor::EditorClipboard& pasteboard;
    };

    // A tool must stay chosen this long to be remembered.
    static constexpr double kSaveToolDelay = LiveToolMemory::kDelay;
    // What the toolbar, the keys and the context menu offer, in this order.
    static constexpr const auto& tools = LiveTools::recordingTools;

    explicit RecordingAnnotationController(Deps deps);
    // Closes what is still open.
    ~RecordingAnnotationController() override;
    RecordingAnnotationController(const RecordingAnnotationController&) = delete;
    RecordingAnnotationController& operator=(const RecordingAnnotationController&) = delete;

    // ---- Set by the recording session

    // The frame of the heads-up display; the toolbar goes next to it. None, or none yielded: the
    // overlay's frame.
    std::function<std::optional<QRect>()> hudFrameProvider;
    // After every change of the mode and of the suspension.
    std::function<void()> onModeChange;
    // The toolbar's backdrop button.
    std::function<void()> onCycleBackdrop;
    // A backdrop chosen in the context menu.
    std::function<void(LiveAnnotationBackdrop)> onSetBackdrop;
    // The recording effects the context menu lists and the digit keys toggle.
    std::function<std::vector<LiveContextMenuEffectRow>()> effectRowsProvider;
    // An effect row's id, from the context menu or its key.
    std::function<void(int id)> onToggleEffect;
    // The modifiers (KeyFlags) that draw while held; none turns hold-to-draw off. Set before
    // prepare().
    std::optional<std::uint64_t> drawModifier;

    // ---- Lifecycle

    // Makes the overlay over `region` and starts the keyboard watchers; nothing when it exists.
    void prepare(const QRect& region);
    // Moves the overlay (and the ink) with the recorded region, and the toolbar with the heads-up
    // display.
    void follow(const QRect& regionRect);
    // Takes everything off the screen and stops the watchers; the mode becomes off without
    // onModeChange. Afterwards the controller is inert.
    void close();

    // ---- Modes

    // Locked drawing on, or off when locked; nothing while suspended.
    void toggleLocked();
    // Suspending turns drawing off; resuming does not turn it back on.
    void setSuspended(bool suspended);

    Mode mode() const { return m_mode; }
    bool isLocked() const { return m_mode == Mode::locked; }
    bool isSuspended() const { return m_isSuspended; }
    bool drawKeyHeld() const { return m_drawKeyHeld; }
    // A canvas exists and holds at least one element.
    bool hasStrokes() const;
    // The overlay's X window id; none before prepare() and after close().
    std::optional<std::uint32_t> overlayWindowID() const { return m_overlayWindowID; }

    // ---- Tools, colours, ink (no-ops on the canvas without one; the model still follows)

    void selectTool(annotation::AnnotationTool tool) override;
    void selectColor(const annotation::RGBAColor& color) override;
    // The next palette colour (the previous one backward); a colour not in the palette goes to red.
    void cycleColor(bool backward);
    // Clears the ink and goes back to the tool used before the eraser.
    void clearAll() override;
    void undo() override;
    void redo();
    // The session's: onCycleBackdrop, onSetBackdrop, onToggleEffect.
    void cycleBackdrop() override;
    void setBackdrop(LiveAnnotationBackdrop backdrop) override;
    void toggleEffectItem(int id) override;
    // Clears the ink; the tool stays.
    void clear();
    // Shows a backdrop as the current one in the toolbar.
    void showBackdrop(LiveAnnotationBackdrop backdrop);

    const LiveAnnotationToolbarModel& toolbarModel() const { return m_toolbarModel; }
    annotation::AnnotationTool savedTool() const { return m_toolMemory.saved(); }
    annotation::AnnotationTool previousSavedTool() const { return m_toolMemory.previous(); }

    // ---- Keys

    // A key typed into the overlay while it holds the keyboard: true when it was handled, so the
    // overlay swallows it.
    bool handleOwnKey(int key, Qt::KeyboardModifiers modifiers) override;
    // The same for a key press in the stored key-code vocabulary.
    bool handleOwnKeyPress(const PresentationKeyPress& press);

    // ---- LiveContextMenuHost

    std::optional<LiveContextMenuEnvironment> contextMenuEnvironment(LiveAnnotationCanvas& canvas) override;
    void perform(const LiveContextMenuAction& action, LiveAnnotationCanvas& canvas) override;
    void contextMenuDidClose(LiveAnnotationCanvas& canvas) override;

private:
    void applyInteractivity();
    void setMode(Mode mode);
    void updateToolbar();
    void setDrawKeyHeld(bool held);
    // Whether the draw modifier counts as held with `flags` in the current mode.
    bool drawKeyCountsAsHeld(std::uint64_t flags) const;
    // LiveDrawingKeyboard::Host
    std::vector<LiveDrawingSurface*> drawingSurfaces() override;
    void drawModifiersChanged(std::uint64_t flags, double timestamp) override;
    void desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags) override;
    bool handleKeyPress(const PresentationKeyPress& press);
    LiveAnnotationCanvas* canvas() const;
    void clearSelection();

    Deps m_deps;
    LiveAnnotationToolbarModel m_toolbarModel;
    std::unique_ptr<LiveDrawingSurface> m_overlay;
    std::unique_ptr<RecordingAnnotationToolbarWindow> m_toolbar;
    Mode m_mode = Mode::off;
    bool m_isSuspended = false;
    LiveDrawingKeyboard m_keyboard;
    bool m_drawKeyHeld = false;
    std::optional<std::uint32_t> m_overlayWindowID;
    LiveToolMemory m_toolMemory;
    // Last: ends first, so no bound work runs while the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
