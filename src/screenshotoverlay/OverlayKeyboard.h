#pragma once

// What one overlay's keys decide on their own: which single key may run now, how far an arrow key
// moves a drag, the region summoned from the keyboard (the last region, the whole display) and how
// long it stays, the last region stored by a finished capture, and the pointer an arrow key moved
// (whose report from the desktop must not undo the finer move).
//
// Coordinates are the overlay's own: logical pixels from its display's top-left corner, y down;
// "global" ones are the desktop's. Main thread only.

#include "capture/ScreenshotOverlay.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace tulvo {

// One key press as the overlay reads it.
struct OverlayKey {
    // Qt::Key, as the active layout names the key.
    int key = 0;
    Qt::KeyboardModifiers modifiers = {};
    // The X11 key code of the key's position; 0 when the platform does not tell it (the key is then
    // matched by `key`).
    std::uint32_t keyCode = 0;
};

// What the overlay's single keys do; each is an overlay command (OverlayCommands) that runs on the
// overlay in front.
enum class OverlayKeyAction : std::uint8_t {
    // Return: take what a click would take (annotating: copy and close).
    take,
    // Esc: end without a region (annotating: drop the marked-up region).
    cancel,
    // Tab: take the last region at once.
    takeLastRegion,
    // D and F: show the last region or the whole display as the candidate.
    lastRegion,
    wholeScreen,
    // C, Shift+C, Alt+C: the picked element's text, else the colour under the loupe as hex, rgb or
    // hsl.
    copy,
    copyRGB,
    copyHSL,
    // = and −: the loupe's zoom.
    loupeZoomIn,
    loupeZoomOut,
    // ] and [: the next larger or smaller interface element.
    largerElement,
    smallerElement,
    // Ctrl+/: shows or hides the hint panel.
    toggleHints,
};

class OverlayKeyboard {
public:
    // A summoned region stays while the pointer keeps this close to where it was summoned.
    static constexpr double kCandidateAnchorReach = 12;
    // A stored last region narrower or lower than this is not offered.
    static constexpr double kLastRegionMinimumSide = 8;

    // What a single key's command looks at.
    struct Situation {
        bool choosing = false;
        bool annotating = false;
        bool dragging = false;
        ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate;
        bool elementModeActive = false;
        bool elementPicked = false;
        bool loupeShown = false;
        bool hasSettings = false;
    };
    // Whether `action` can run in `situation` (its command is enabled).
    static bool canPerform(OverlayKeyAction action, const Situation& situation);

    static bool isArrow(int key);
    // How far an arrow key moves a point: one device pixel, ten with Shift.
    static QPointF arrowStep(int key, Qt::KeyboardModifiers modifiers, double scale);

    // The last region stored as text (global), moved into the display `frame`: none when none is
    // stored, it is unreadable, smaller than kLastRegionMinimumSide either way or misses the display.
    static std::optional<QRectF> lastRegion(const std::optional<QString>& stored, const QRect& frame);

    // The summoned region and where the pointer stood then.
    std::optional<QRectF> candidate() const { return m_candidate; }
    void summon(const QRectF& rect, QPointF pointer);
    void dropCandidate();
    // Whether the summoned region stays with the pointer at `local`.
    bool candidateStaysFor(QPointF local) const;

    // An arrow key moved the pointer to `global`.
    void warpedTo(QPoint global) { m_warpedTo = global; }
    void forgetWarp() { m_warpedTo.reset(); }
    // Whether a drag report at `global` is the desktop's echo of the last move (the drag already
    // stands there, finer); any other report ends the wait for it.
    bool absorbsEcho(QPoint global);

private:
    std::optional<QRectF> m_candidate;
    std::optional<QPointF> m_anchor;
    std::optional<QPoint> m_warpedTo;
};

} // namespace tulvo
