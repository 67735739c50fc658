#pragma once

// The border of a recorded region as a window 12 pixels larger than the region on every side, with
// the four corner brackets (RecordingChromeGeometry::bracketPath) in a 4-pixel red stroke with round
// caps. While recording it breathes: its opacity goes from 1 to 0.45 and back, 1.1 s each way, eased;
// while paused it is orange at 0.9, steady. It takes no clicks (input passes to the windows beneath)
// and never the keyboard. The window is cut to the brackets' stroke, so nothing but the brackets
// covers the screen; where the desktop does not composite, the brackets cannot fade and stay at full
// opacity while recording.
//
// Coordinates are Qt's global ones (y down). Main thread.

#include "recordingchrome/RecordingWindowsDeps.h"
#include "recordingsession/RecordingWindows.h"

#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace tulvo {

class QtRecordingBorderWindow final : public RecordingBorderWindow {
public:
    static constexpr double kBreathMinOpacity = 0.45;
    static constexpr int kBreathHalfCycleMs = 1100;
    static constexpr double kPausedOpacity = 0.9;

    // On the screen at once, in the recording look.
    QtRecordingBorderWindow(const RecordingWindowsDeps& deps, const QRectF& region);
    ~QtRecordingBorderWindow() override;
    QtRecordingBorderWindow(const QtRecordingBorderWindow&) = delete;
    QtRecordingBorderWindow& operator=(const QtRecordingBorderWindow&) = delete;

    void move(const QRectF& region) override;
    void setPaused(bool paused) override;
    void close() override;

    // What a test reads: the window while on the screen, the brackets' colour and opacity now, and
    // whether they breathe.
    QWidget* window() const;
    QColor strokeColor() const;
    double opacity() const;
    bool isBreathing() const;

    // The brackets' opacity at a point of the 2.2 s breathing cycle (0…1): 1 at its ends, 0.45 halfway.
    static double breathOpacity(double cycleProgress);
    static QColor recordingColor(bool dark);
    static QColor pausedColor(bool dark);

private:
    class Window;
    std::unique_ptr<Window> m_window;
};

} // namespace tulvo
