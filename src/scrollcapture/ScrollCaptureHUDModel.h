#pragma once

// What the heads-up display of a scrolling capture shows: the bar under the region (status line,
// captured length, the mode, cancel and finish buttons) and the live preview beside it. The session
// writes the model; the views only read it and follow its rules below, so every decision about what
// to show is made here and tested here.
//
// Main thread only. `changed` fires after every write that changed a value.

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace tulvo {

// The model's values as one plain value.
struct ScrollCaptureHUDState {
    // Length of the stitched image along the capture axis, points (pixels / max(scale, 1)).
    double capturedPoints = 0;
    // The latest thumbnail of the stitched image.
    std::optional<QImage> preview;
    // The session believes the end of the content is reached (nothing new for a while).
    bool reachedBottom = false;
    // Tracking was lost; the session waits until frames match again.
    bool paused = false;
    // Automatic scrolling waits for the pointer to come back into the region.
    bool awaitingPointer = false;
    // Automatic scrolling runs.
    bool autoMode = false;
    // Switching to automatic scrolling may be offered.
    bool autoAvailable = false;
    // Where the scrolled content stands, 0 ... 1, when the scroll position is known.
    std::optional<double> progress;
    // A static, textured band beside the scrolling content was found (it stays in the image).
    bool sidebarDetected = false;
    // That band is a toolbar (the capture runs sideways) rather than a sidebar.
    bool fixedBarIsToolbar = false;
    // Every frame of the session is written to disk (the session recorder runs).
    bool recordingFrames = false;

    bool operator==(const ScrollCaptureHUDState& other) const;
};

namespace ScrollCaptureHUD {

// The status symbol of the bar.
enum class StatusSymbol {
    // A warning triangle, in orange.
    warning,
    // The wand of automatic scrolling.
    automatic,
    // The document with an arrow of manual scrolling.
    manual,
};

// The symbol names the views draw.
QString symbolName(StatusSymbol symbol);
inline constexpr auto warningSymbolName = "exclamationmark.triangle.fill";
inline constexpr auto automaticSymbolName = "wand.and.rays";
inline constexpr auto manualSymbolName = "arrow.down.doc";
inline constexpr auto switchToManualSymbolName = "hand.draw";
inline constexpr auto cancelSymbolName = "xmark";
inline constexpr auto finishSymbolName = "checkmark";

// The localization key of the status line, by the first rule that applies: waiting for the pointer,
// paused, end of content, a fixed band (toolbar or sidebar), automatic, else the manual hint.
QString hintKey(const ScrollCaptureHUDState& state);
StatusSymbol statusSymbol(const ScrollCaptureHUDState& state);
// The status symbol and line are drawn in orange (paused or waiting for the pointer).
bool showsWarning(const ScrollCaptureHUDState& state);
// The size line: the whole points (fraction dropped) and " pt"; with a known progress, then
// " · " and the progress in percent rounded half away from zero, e.g. "1234 pt · 46%".
QString sizeLine(double capturedPoints, std::optional<double> progress);

// The mode button's symbol and caption key: while automatic, back to manual; else to automatic.
QString modeSymbolName(bool autoMode);
QString modeCaptionKey(bool autoMode);
// The captions carry the keys the session binds to the same actions.
inline constexpr auto cancelKeyHint = " (Esc)";
// " (↩︎)": the return-key symbol in its text style.
QString finishKeyHint();

} // namespace ScrollCaptureHUD

class ScrollCaptureHUDModel final : public QObject {
    Q_OBJECT

public:
    ScrollCaptureHUDModel() = default;

    const ScrollCaptureHUDState& state() const { return m_state; }

    double capturedPoints() const { return m_state.capturedPoints; }
    const std::optional<QImage>& preview() const { return m_state.preview; }
    bool reachedBottom() const { return m_state.reachedBottom; }
    bool paused() const { return m_state.paused; }
    bool awaitingPointer() const { return m_state.awaitingPointer; }
    bool autoMode() const { return m_state.autoMode; }
    bool autoAvailable() const { return m_state.autoAvailable; }
    std::optional<double> progress() const { return m_state.progress; }
    bool sidebarDetected() const { return m_state.sidebarDetected; }
    bool fixedBarIsToolbar() const { return m_state.fixedBarIsToolbar; }
    bool recordingFrames() const { return m_state.recordingFrames; }

    void setCapturedPoints(double points);
    // A new thumbnail is always announced (images are not compared).
    void setPreview(std::optional<QImage> preview);
    void setReachedBottom(bool value);
    void setPaused(bool value);
    void setAwaitingPointer(bool value);
    void setAutoMode(bool value);
    void setAutoAvailable(bool value);
    void setProgress(std::optional<double> progress);
    void setSidebarDetected(bool value);
    void setFixedBarIsToolbar(bool value);
    void setRecordingFrames(bool value);

    // A new session: the captured length, the thumbnail, the end-of-content, paused, pointer,
    // progress and sidebar marks back to their start values, in one change. The mode, its
    // availability, the toolbar mark and the recording mark are the session's to set.
    void resetForSession();

Q_SIGNALS:
    void changed();

private:
    template <typename T> void write(T ScrollCaptureHUDState::*field, T value);

    ScrollCaptureHUDState m_state;
};

} // namespace tulvo
