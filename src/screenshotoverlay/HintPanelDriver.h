#pragma once

// How an overlay keeps its keyboard-hint panel in step with what the user does: which hints the
// situation calls for, in which corner of the display the panel stands so that it never covers the
// region, the loupe or the toolbar, and how it fades in, moves and fades out.
//
// The overlay describes the situation as plain facts (HintPanelFacts) and asks for a refresh
// whenever something may have changed (after input, painting, a resize, the keyboard coming or
// going, a change in the editor); any number of requests in one pass of the main loop make one
// refresh, which runs from the main queue, never inside the request. The panel itself is reached
// through HintPanelSurface, so the rules run without a window in tests.
//
// Coordinates are the overlay's own: logical pixels from the display's top-left corner, y down.
// Main thread only.

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationTool.h"
#include "capture/ScreenshotOverlay.h"
#include "core/Lifetime.h"
#include "screenshotoverlay/HintPanelModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;
class SettingsService;

// The corners the panel may stand in, in the order free corners are tried.
enum class HintCorner { bottomLeft, bottomRight, topLeft, topRight };

// What the annotation editor of an overlay reports, once a region is being annotated.
struct HintEditorFacts {
    annotation::AnnotationTool tool = annotation::AnnotationTool::select;
    // A text, step badge or watermark text is being typed.
    bool isEditingText = false;
    // The recognised text of the region is shown for selecting.
    bool ocrMode = false;
    // One element is selected (the primary one); its kind, none when no element of the document
    // has the selected id.
    bool hasSelection = false;
    std::optional<annotation::AnnotationKind::Case> selectedKind;
    // Further elements are selected with it.
    bool hasCoSelection = false;
    // The region's composition holds windows that can be taken out again.
    bool canRemoveWindows = false;
};

// What the overlay knows that decides the panel's hints and place.
struct HintPanelFacts {
    enum class Phase {
        // Choosing a region.
        drawing,
        // A region was taken and is being annotated in place.
        annotating,
        // The outcome went out; nothing is shown any more.
        finished,
    };

    Phase phase = Phase::drawing;
    ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate;
    // The overlay's size.
    QSizeF overlaySize;
    // This overlay's window has the keyboard: of several displays only that one shows hints while a
    // region is chosen.
    bool isKeyWindow = false;
    bool elementModeActive = false;

    // While choosing: the region being dragged out, the candidate chosen from the keyboard, and the
    // region that waits for the frozen picture.
    std::optional<QRectF> liveSelection;
    std::optional<QRectF> keyboardCandidate;
    std::optional<QRectF> pendingCaptureRect;
    // While annotating: the region taken (pending until the editor has it, then committed).
    std::optional<QRectF> pendingRegion;
    std::optional<QRectF> committedSelection;
    // Both: the floating toolbar's frame while it shows, and the loupe's centre while it shows.
    std::optional<QRectF> toolbarFrame;
    std::optional<QPointF> loupePoint;

    // None before the editor exists.
    std::optional<HintEditorFacts> editor;
};

namespace HintPanelRules {

// Distance of the panel from the display's edges; a display must be this much larger on every side.
inline constexpr double kEdgeInset = 24;
// Room kept free around a region, and further below it, where its size label and toolbar go.
inline constexpr double kRegionMargin = 20;
inline constexpr double kRegionExtraBelow = 30;
inline constexpr double kToolbarMargin = 8;
// The square kept free around the loupe.
inline constexpr double kLoupeClearance = 260;
// Fades, in seconds: in from nothing, and out and in again to move.
inline constexpr double kFadeInSeconds = 0.15;
inline constexpr double kFadeOutSeconds = 0.12;
inline constexpr double kMoveFadeSeconds = 0.12;

// The hints the situation calls for; none when no panel should show. `hidden`: the user hid the
// panel.
std::optional<HintPanelState> desiredState(const HintPanelFacts& facts, bool hidden);
// What the panel must not cover.
std::vector<QRectF> obstacles(const HintPanelFacts& facts);
// The panel's top-left corner when it stands in `corner`.
QPointF origin(HintCorner corner, QSizeF panel, QSizeF overlay);
// The corner to stand in: the current one while it is free, else the first free one; none when the
// display is too small for the panel or no corner is free.
std::optional<HintCorner> chooseCorner(QSizeF panel, QSizeF overlay, const std::vector<QRectF>& obstacles,
                                       std::optional<HintCorner> current);

} // namespace HintPanelRules

// The panel as the driver sees it.
class HintPanelSurface {
public:
    virtual ~HintPanelSurface() = default;

    // Makes the panel on first use (invisible) and keeps it above everything else of the overlay.
    virtual void raise() = 0;
    // Shows the hints of `state` and returns the panel's new size.
    virtual QSizeF apply(const HintPanelState& state) = 0;
    virtual QSizeF size() const = 0;
    // The opacity the panel has, or is fading to; 0 before it exists.
    virtual double targetAlpha() const = 0;
    virtual void moveTo(QPointF topLeft) = 0;
    // Fades to `alpha` over `seconds` and then calls `done`. A later fade takes over: the earlier
    // one's `done` is then never called.
    virtual void fadeTo(double alpha, double seconds, std::function<void()> done = {}) = 0;

protected:
    HintPanelSurface() = default;
    HintPanelSurface(const HintPanelSurface&) = default;
    HintPanelSurface& operator=(const HintPanelSurface&) = default;
};

class HintPanelDriver {
public:
    // `settings`: read for ScreenshotOverlaySettings::hintPanelHidden (none: the panel is not hidden);
    // outlives the driver. `facts`: the overlay's situation at the time of a refresh.
    HintPanelDriver(std::shared_ptr<MainQueue> mainQueue, const SettingsService* settings,
                    std::unique_ptr<HintPanelSurface> surface, std::function<HintPanelFacts()> facts);
    ~HintPanelDriver();

    HintPanelDriver(const HintPanelDriver&) = delete;
    HintPanelDriver& operator=(const HintPanelDriver&) = delete;

    // Asks for a refresh after the current event; cheap, and safe from painting and layout.
    void scheduleRefresh();
    // The refresh itself.
    void refresh();

    // The hints last shown, and the corner the panel stands in (none while it is hidden).
    const std::optional<HintPanelState>& state() const { return m_state; }
    std::optional<HintCorner> corner() const { return m_corner; }
    HintPanelSurface& surface() { return *m_surface; }

private:
    void hide();

    std::shared_ptr<MainQueue> m_mainQueue;
    const SettingsService* m_settings;
    std::unique_ptr<HintPanelSurface> m_surface;
    std::function<HintPanelFacts()> m_facts;
    std::optional<HintPanelState> m_state;
    std::optional<HintCorner> m_corner;
    bool m_refreshScheduled = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
