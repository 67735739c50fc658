#pragma once

// The row inside the audio recording panel: the status dot (red while recording, orange while
// paused), the clock, the level meter, a divider and three buttons: pause or resume, discard, stop
// (in red). It follows its model and redraws when the model changes; each button calls the model's
// action and nothing else.
//
// The buttons take the keyboard focus from Tab (not from a click) and run on Space or Return, so the
// panel can be driven without the pointer once it has the keyboard. Main thread.

#include "recordingchrome/RecordingBarParts.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QWidget>

class QLabel;

namespace tulvo {

class AudioHUDModel;
class AudioLevelMeter;
class Localizer;

class AudioRecordingHUDView final : public QWidget {
    Q_OBJECT

public:
    // Layout, points.
    static constexpr int spacing = 10;
    static constexpr int sideInset = 10;
    static constexpr int dotSize = 8;
    static constexpr double clockPoints = 13;
    static constexpr int dividerHeight = 16;
    static constexpr double buttonSide = 28;

    // `model` and `texts` must outlive the view; `tooltip` may be null.
    AudioRecordingHUDView(AudioHUDModel& model, const Localizer& texts, widgets::AnnotationTooltip* tooltip,
                          bool dark, QWidget* parent = nullptr);
    ~AudioRecordingHUDView() override;

    const PanelTheme& theme() const { return m_theme; }

    // What a test reads and drives.
    enum class Control { pauseOrResume, discard, stop };
    widgets::BarButton* button(Control control) const;
    QString clockText() const;
    QColor dotColor() const;
    AudioLevelMeter* meter() const { return m_meter; }

    static QColor recordingColor(bool dark) { return RecordingBarDot::recordingColor(dark); }
    static QColor pausedColor(bool dark) { return RecordingBarDot::pausedColor(dark); }

private:
    void refresh();

    AudioHUDModel& m_model;
    const Localizer& m_texts;
    PanelTheme m_theme;
    QWidget* m_dot = nullptr;
    QLabel* m_clock = nullptr;
    AudioLevelMeter* m_meter = nullptr;
    widgets::BarButton* m_pause = nullptr;
    widgets::BarButton* m_discard = nullptr;
    widgets::BarButton* m_stop = nullptr;
};

} // namespace tulvo
