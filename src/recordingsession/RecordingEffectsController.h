#pragma once

// The effects of a screen recording, drawn in one click-through overlay that lies exactly over the
// recorded region and that the recording includes: a glow in the effect colour that follows the
// pointer (spotlight), a ring at every click (ripple), a pill near the bottom of the region with the
// typed keys and shortcuts (keyDisplay) and a dark wash with a clear circle around the pointer
// (dimSpotlight); behind them the backdrop of live drawing (none, dim, whiteboard, blackboard).
//
// The controller decides which effect runs, starts and stops the event sources that feed them (the
// pointer follow every 1/60 s on the main queue, the desktop's presses, the key pill's keyboard
// watch), follows the pointer, keeps each effect's default in RecordingSettings and offers the
// effects menu. It draws nothing: the overlay window of RecordingEffectsOverlayFactory does, through
// the effects and spotlight layers that presentation mode's surfaces also have. Presses and keys are
// observed, never taken from other programs.
//
// Coordinates: global logical pixels as Qt gives them (origin at the top-left of the desktop, y
// down), the same as the desktop's pointer; the layers' points are local to the overlay. Callers
// holding y-up rectangles convert them before calling.
//
// Two kinds of instance: one per recording, made by the session (stage recording), and the armed
// preview of the selection overlay (stage arming, keystroke display left out), held by
// RecordingEffectsArmedPreview below. Main thread only; every delayed call and watch is bound to
// the controller's lifetime.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "presentation/PresentationEffectsCoordinator.h"
#include "presentation/PresentationPlatform.h"
#include "presentation/RecordingEffectColor.h"
#include "product/BuildTarget.h"
#include "recordingsession/RecordingCameraController.h"

#include <QRect>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct RecordingSettings;
class EffectEventSources;
class Localizer;
class SettingsService;

// The window of the effects: a frameless, click-through, always-on-top window over the region that
// never takes the focus and that the recording includes. Back to front it holds the backdrop, the
// dimmed spotlight and the effects layer. It is shown when made.
class RecordingEffectsOverlay {
public:
    virtual ~RecordingEffectsOverlay() = default;

    virtual PresentationEffectsLayer& effects() = 0;
    virtual PresentationSpotlightLayer& spotlight() = 0;
    // Paints the backdrop at once.
    virtual void applyBackdrop(LiveAnnotationBackdrop backdrop) = 0;
    // The window's frame (global, y down).
    virtual QRect frame() const = 0;
    // Moves and resizes the window and every layer with it, redrawing at once.
    virtual void setFrame(const QRect& frame) = 0;
    // Shows the window without activating the program; puts it back after orderOut().
    virtual void orderFront() = 0;
    // Hides the window; its layers keep their state.
    virtual void orderOut() = 0;
    // The X window's id; none while it has none.
    virtual std::optional<std::uint32_t> windowID() const = 0;

protected:
    RecordingEffectsOverlay() = default;
    RecordingEffectsOverlay(const RecordingEffectsOverlay&) = default;
    RecordingEffectsOverlay& operator=(const RecordingEffectsOverlay&) = default;
};

class RecordingEffectsOverlayFactory {
public:
    virtual ~RecordingEffectsOverlayFactory() = default;

    // A shown overlay over `frame`. In stage arming it stays above the selection overlay's menus;
    // in stage recording above other windows but below the recording's own chrome.
    virtual std::unique_ptr<RecordingEffectsOverlay> makeOverlay(const QRect& frame,
                                                                 RecordingCameraStage stage) = 0;

protected:
    RecordingEffectsOverlayFactory() = default;
    RecordingEffectsOverlayFactory(const RecordingEffectsOverlayFactory&) = default;
    RecordingEffectsOverlayFactory& operator=(const RecordingEffectsOverlayFactory&) = default;
};

class RecordingEffectsController {
public:
    // In this order; `tag` is the position.
    enum class Effect { spotlight, ripple, keyDisplay, dimSpotlight };
    static constexpr std::array<Effect, 4> allEffects{Effect::spotlight, Effect::ripple, Effect::keyDisplay,
                                                      Effect::dimSpotlight};

    // The settings key of the effect's default: "recording.effects.spotlight", ".ripple",
    // ".keyDisplay", ".dimSpotlight".
    static QStringView prefKey(Effect effect);
    // "present.effects.cursor", "record.effects.ripple", "record.effects.keys",
    // "present.effects.spotlight".
    static QStringView titleKey(Effect effect);
    // The symbol (resources/symbols) beside the effect.
    static QStringView symbol(Effect effect);
    static int tag(Effect effect);
    static QString title(Effect effect, const Localizer& texts);

    // Which effects run now; all off by default.
    struct Options {
        bool spotlight = false;
        bool ripple = false;
        bool keyDisplay = false;
        bool dimSpotlight = false;

        bool any() const { return spotlight || ripple || keyDisplay || dimSpotlight; }
        bool& operator[](Effect effect);
        bool operator[](Effect effect) const;
        bool operator==(const Options&) const = default;
    };

    struct MenuEntry {
        QString title;
        bool isOn = false;
        int tag = 0;
        bool operator==(const MenuEntry&) const = default;
    };

    // The effects this build offers, in order: all four, less the keystroke display in the App
    // Store channel.
    static std::vector<Effect> offered(const BuildTarget& target = BuildTarget::current());
    // offered() while recording; without the keystroke display while arming.
    static std::vector<Effect> running(RecordingCameraStage stage,
                                       const BuildTarget& target = BuildTarget::current());
    // The offered effect with this tag; none for any other tag.
    static std::optional<Effect> offeredEffect(int tag, const BuildTarget& target = BuildTarget::current());
    // One entry per offered effect, in order: its title, its value in `options` and its tag.
    static std::vector<MenuEntry> menuEntries(const Options& options, const Localizer& texts,
                                              const BuildTarget& target = BuildTarget::current());

    // The stored default of an effect; false when absent.
    static bool storedDefault(const RecordingSettings& settings, Effect effect);
    // Whether the effect's default was ever stored.
    static bool hasStoredDefault(const RecordingSettings& settings, Effect effect);
    static void setStoredDefault(SettingsService& settings, Effect effect, bool on);
    // The effect colour under "recording.effects.color"; yellow when absent or naming no colour.
    static RecordingEffectColor currentColor(const RecordingSettings& settings);
    static void setCurrentColor(SettingsService& settings, RecordingEffectColor color);
    // The backdrop after `backdrop` in the live-drawing cycle: none → whiteboard → blackboard →
    // none; dim → whiteboard.
    static LiveAnnotationBackdrop nextBackdrop(LiveAnnotationBackdrop backdrop);

    // The pointer follow.
    static constexpr double kFollowIntervalSeconds = 1.0 / 60;
    // The menu opens this far from its anchor.
    static constexpr int kMenuAnchorGap = 4;

    struct Deps {
        // Where the defaults, the colour and the presentation spotlight radius are read and the
        // defaults written; must outlive the controller.
        SettingsService& settings;
        // Must outlive the controller.
        RecordingEffectsOverlayFactory& overlays;
        // The pointer, its presses and the displays (for the menu); must outlive the controller.
        PresentationDesktop& desktop;
        // The key pill's keyboard watch, which keeps typed characters back while a password may be
        // typed; must outlive the controller.
        PresentationKeyDisplaySource& keys;
        // The effects menu; must outlive the controller.
        PresentationMenus& menus;
        const Localizer& texts;
        std::shared_ptr<MainQueue> mainQueue;
        BuildTarget target = BuildTarget::current();
    };

    explicit RecordingEffectsController(Deps deps);
    ~RecordingEffectsController();
    RecordingEffectsController(const RecordingEffectsController&) = delete;
    RecordingEffectsController& operator=(const RecordingEffectsController&) = delete;

    // Called after prepare() and after each toggle().
    std::function<void()> onOptionsChange;

    // Makes and shows the overlay over `rect`, reads the running effects' defaults and the colour
    // and starts their sources. Nothing when already prepared (the defaults are not read again).
    void prepare(const QRect& rect, RecordingCameraStage stage);
    // Every effect off, every source stopped, the overlay gone; the backdrop is kept. Harmless at
    // any time; a closed controller may be prepared again.
    void close();
    // Flips an offered effect, stores its new value as the default at once and starts or stops
    // its source. An effect the build does not offer is ignored.
    void toggle(Effect effect);
    // Pausing stops the keyboard watch and hides the pill; glow, wash and ripples go on.
    void setPaused(bool paused);
    // Moves and resizes the overlay to the region; nothing when not prepared.
    void follow(const QRect& regionRect);
    void cycleBackdrop();
    void setBackdrop(LiveAnnotationBackdrop backdrop);
    // Pops up the effects menu next to `anchor` (below it when it fits on the anchor's display,
    // else above it) or, without one, at the pointer.
    void presentMenu(std::optional<QRect> anchor);

    Options options() const { return m_options; }
    LiveAnnotationBackdrop backdrop() const { return m_backdrop; }
    std::optional<std::uint32_t> overlayWindowID() const { return m_overlayWindowID; }
    RecordingCameraStage stage() const { return m_stage; }
    bool isPrepared() const { return m_overlay != nullptr; }
    bool isPaused() const { return m_paused; }
    // Which event sources run now.
    bool isFollowingPointer() const;
    bool isWatchingClicks() const;
    bool isWatchingKeys() const;

private:
    friend class RecordingEffectsArmedPreview;

    void loadOptions(const RecordingSettings& settings);
    void applyHighlight();
    void applySources();
    void tickSpotlight();
    void click(PresentationDesktop::Press press);
    void showKeyCombo(const QString& text, bool isPlainChar);
    void toggleOption(int tag);
    QPointF pointInOverlay() const;
    bool isInside(QPointF point) const;

    Deps m_deps;
    Options m_options;
    RecordingCameraStage m_stage = RecordingCameraStage::recording;
    std::unique_ptr<RecordingEffectsOverlay> m_overlay;
    LiveAnnotationBackdrop m_backdrop = LiveAnnotationBackdrop::none;
    std::optional<std::uint32_t> m_overlayWindowID;
    std::unique_ptr<EffectEventSources> m_sources;
    bool m_paused = false;
    Lifetime m_lifetime;
};

// The armed preview: at most one controller, in stage arming, over the selection of the overlay
// armed for a recording. The composition root makes one and hands it to the selection overlay and
// the region-screenshot controller, which drive it.
class RecordingEffectsArmedPreview {
public:
    using MakeController = std::function<std::unique_ptr<RecordingEffectsController>()>;

    // `settings` must outlive the preview.
    RecordingEffectsArmedPreview(MakeController makeController, const SettingsService& settings,
                                 BuildTarget target = BuildTarget::current());
    ~RecordingEffectsArmedPreview();
    RecordingEffectsArmedPreview(const RecordingEffectsArmedPreview&) = delete;
    RecordingEffectsArmedPreview& operator=(const RecordingEffectsArmedPreview&) = delete;

    // The preview's controller, if any.
    RecordingEffectsController* controller() const { return m_controller.get(); }

    // When an effect that previews is on by default: prepares a preview over `rect`, or moves the
    // existing one there; else ends the preview.
    void show(const QRect& rect);
    // Moves the preview there; nothing without one.
    void update(const QRect& rect);
    // Hides the preview's window; the controller and its sources stay.
    void suspend();
    // Moves the preview there and shows its window again; nothing without one.
    void resume(const QRect& rect);
    // Without a preview, show(). With one: reads the previewed effects' defaults and the colour
    // again (its window keeps its frame), restarts or stops their sources, and ends the preview when
    // none is on. onOptionsChange is not called.
    void refresh(const QRect& rect);
    // Closes and drops the preview.
    void end();

private:
    bool anyPreviewedEffectOn() const;

    MakeController m_makeController;
    const SettingsService& m_settings;
    BuildTarget m_target;
    std::unique_ptr<RecordingEffectsController> m_controller;
};

} // namespace tulvo
