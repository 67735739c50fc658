#pragma once

// The windows a screen recording puts on the screen around the recorded area, as the recording
// session sees them: the countdown badge, the breathing border around the region, the heads-up
// display with its bar, and the progress display of a GIF export. The session drives them through
// these interfaces; the window area implements them (QtRecordingWindowFactory) and tests use fakes.
//
// None of them is ever part of the recording: the border, the heads-up display and the countdown stay
// outside the recorded area where there is room (a full-screen recording cannot keep the heads-up
// display out: X11 grabs the root window, our own windows included).
//
// Coordinates: every rectangle, point and offset here is in the desktop's global logical pixels with
// the origin at the top-left corner of the root window and y growing downwards, as RecordingTarget's
// `screenRect` is. The y-up figures of the placement rules are turned into this form once, in
// RecordingChromeGeometry, so nothing else converts.
//
// Main thread only. Every callback handed to a window is called on the main thread, never after the
// window has been closed or destroyed.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class CaptureCountdown;
class RecordingHUDModel;

// The border around a recorded region: four corner brackets 4 to 8 pixels outside it, red and
// breathing while recording, orange and steady while paused. It takes no clicks and never takes the
// keyboard. It is on the screen from the moment it is made until close() or its destruction.
class RecordingBorderWindow {
public:
    virtual ~RecordingBorderWindow() = default;

    // Moves the border around `region` (same gap, brackets redrawn for its size).
    virtual void move(const QRectF& region) = 0;
    // Orange and steady (true) or red and breathing again from full opacity (false).
    virtual void setPaused(bool paused) = 0;
    // Takes the border off the screen; nothing when it is already off.
    virtual void close() = 0;

protected:
    RecordingBorderWindow() = default;
    RecordingBorderWindow(const RecordingBorderWindow&) = default;
    RecordingBorderWindow& operator=(const RecordingBorderWindow&) = default;
};

// What the heads-up display's controls do. The bar never changes state itself: each control calls
// one of these and the session updates the model. Empty functions are allowed for every one but
// `onMove`'s pair, whose absence means "no move grip".
struct RecordingHUDActions {
    std::function<void()> onStop;
    std::function<void()> onCancel;
    std::function<void()> onTogglePause;
    std::function<void()> onToggleAnnotate;
    // Given where the effects button is on the screen now; none when it is not on the screen.
    std::function<void(std::optional<QRectF> effectsButton)> onToggleEffects;
    std::function<void()> onToggleCamera;
    // Given where the camera menu's chevron is on the screen now; none when it is not on the screen.
    std::function<void(std::optional<QRectF> chevron)> onCameraMenu;
    // The move grip (a region or full-screen recording): only when `onMove` is set. `onMoveBegan` at
    // the press; `onMove` on every drag step with the pointer's total offset since the press (y
    // down). The session moves the region from where it was at the press and calls reposition().
    std::function<void()> onMoveBegan;
    std::function<void(QSizeF offset)> onMove;
};

// The floating heads-up display next to the recorded region: a plate with the move grip (when asked
// for) and the bar (dot, time, format, level meter, drawing, effects, camera, pause, cancel, stop)
// bound to a RecordingHUDModel. It sits 12 pixels below the region, or above it when there is no room
// below, 8 pixels inside the free area of the screen the region is on; once above, it stays above
// while it fits there. Clicks on it never take the keyboard from the recorded program.
class RecordingHUDPanel {
public:
    enum class Side { below, above };

    virtual ~RecordingHUDPanel() = default;

    // Builds and shows the display for `region` and `model` (kept alive by the panel until close()).
    // A panel is shown once.
    virtual void show(const QRectF& region, std::shared_ptr<RecordingHUDModel> model,
                      RecordingHUDActions actions) = 0;
    // Follows a region that moved or changed size; only moves the panel (its size stays). During a
    // grip drag a change of side carries the pointer along with the grip. Nothing when not shown.
    virtual void reposition(const QRectF& region) = 0;
    // Takes the display off the screen and lets the model go; nothing when not shown.
    virtual void close() = 0;
    // The display's frame while shown.
    virtual std::optional<QRectF> frame() const = 0;
    // The side of the region it was last placed on; none before show().
    virtual std::optional<Side> side() const = 0;

protected:
    RecordingHUDPanel() = default;
    RecordingHUDPanel(const RecordingHUDPanel&) = default;
    RecordingHUDPanel& operator=(const RecordingHUDPanel&) = default;
};

// The small display of a GIF export's progress: one line, the caption and a whole percentage, centred
// 120 pixels above the bottom of the free area of the screen under the pointer. It takes no clicks.
class RecordingProgressHUD {
public:
    virtual ~RecordingProgressHUD() = default;

    // Shows the caption and " 0%", sized for " 100%" so it never grows. Called once.
    virtual void show() = 0;
    // `fraction` (0…1) as a whole percentage, halves away from zero, clamped to 0…100; a fraction
    // that is not a number shows 0.
    virtual void update(double fraction) = 0;
    // Fades the display out (0.2 s) and takes it off the screen; nothing when not shown or already
    // closing.
    virtual void close() = 0;

protected:
    RecordingProgressHUD() = default;
    RecordingProgressHUD(const RecordingProgressHUD&) = default;
    RecordingProgressHUD& operator=(const RecordingProgressHUD&) = default;
};

// Makes the windows of a recording. Made once by the application and handed to the session.
class RecordingWindowFactory {
public:
    virtual ~RecordingWindowFactory() = default;

    // A countdown badge (152 × 152 with a 96-pixel disc), not running yet: run(seconds, region,
    // completion) centres it on the region and counts down from `seconds` (0 and less count as 1);
    // the same countdown as the delayed screenshot's.
    virtual std::shared_ptr<CaptureCountdown> makeCountdown() = 0;
    // A border around `region`, on the screen at once in the recording look.
    virtual std::unique_ptr<RecordingBorderWindow> makeBorderWindow(const QRectF& region) = 0;
    // A heads-up display, not shown yet.
    virtual std::unique_ptr<RecordingHUDPanel> makeHUDPanel() = 0;
    // A progress display with `caption` (already localized), not shown yet.
    virtual std::unique_ptr<RecordingProgressHUD> makeProgressHUD(const QString& caption) = 0;

protected:
    RecordingWindowFactory() = default;
    RecordingWindowFactory(const RecordingWindowFactory&) = default;
    RecordingWindowFactory& operator=(const RecordingWindowFactory&) = default;
};

} // namespace tulvo
