#pragma once

// The row inside the heads-up display of a screen recording: the recording dot (red, orange while
// paused), the recorded time, the format badge, the level meter (when the session shows one), a
// divider, then the drawing, effects and camera (with its menu chevron) switches and the pause or
// resume, cancel and stop buttons. It follows its model and redraws when the model changes; each
// control calls one action and changes nothing itself.
//
// Rectangles handed to the actions are Qt's global coordinates (y down). Main thread.

#include "recordingchrome/RecordingBarParts.h"
#include "recordingsession/RecordingWindows.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace tulvo {

class AudioLevelMeter;
class Localizer;
class RecordingHUDModel;

class RecordingHUDBar final : public QWidget {
    Q_OBJECT

public:
    // Layout, points.
    static constexpr int kSpacing = 10;
    static constexpr int kDotSize = 8;
    static constexpr double kTimePoints = 13;
    static constexpr double kBadgePoints = 10;
    static constexpr int kBadgePaddingX = 5;
    static constexpr int kBadgePaddingY = 2;
    static constexpr double kBadgeCornerRadius = 4;
    static constexpr double kBadgeFillOpacity = 0.12;
    static constexpr int kDividerHeight = 16;
    static constexpr double kButtonSide = 34;
    static constexpr double kChevronWidth = 20;

    // `model` is kept alive by the bar; `texts` must outlive it; `tooltip` may be null.
    RecordingHUDBar(std::shared_ptr<RecordingHUDModel> model, RecordingHUDActions actions,
                    const Localizer& texts, widgets::AnnotationTooltip* tooltip, bool dark,
                    QWidget* parent = nullptr);
    ~RecordingHUDBar() override;

    const PanelTheme& theme() const { return m_theme; }

    // What a test reads and drives.
    enum class Control { annotate, effects, pauseOrResume, cancel, stop };
    widgets::BarButton* button(Control control) const;
    widgets::BarSplitButton* cameraButton() const { return m_camera; }
    const QString& cameraSymbol() const { return m_cameraSymbol; }
    QString timeText() const;
    QString badgeText() const;
    QColor dotColor() const;
    // Null when the session shows no meter.
    AudioLevelMeter* meter() const { return m_meter; }
    // The notice that a sound source stopped while recording; empty while there is none.
    QString soundNotice() const;
    // The items of the row, in order.
    int itemCount() const;

    static QColor recordingColor(bool dark) { return RecordingBarDot::recordingColor(dark); }
    static QColor pausedColor(bool dark) { return RecordingBarDot::pausedColor(dark); }

private:
    void refresh();

    std::shared_ptr<RecordingHUDModel> m_model;
    RecordingHUDActions m_actions;
    const Localizer& m_texts;
    PanelTheme m_theme;
    QWidget* m_dot = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_badge = nullptr;
    // Made when the sound is first lost, after the badge and meter.
    QLabel* m_soundLost = nullptr;
    AudioLevelMeter* m_meter = nullptr;
    widgets::BarButton* m_annotate = nullptr;
    widgets::BarButton* m_effects = nullptr;
    widgets::BarSplitButton* m_camera = nullptr;
    QString m_cameraSymbol;
    widgets::BarButton* m_pause = nullptr;
    widgets::BarButton* m_cancel = nullptr;
    widgets::BarButton* m_stop = nullptr;
};

} // namespace tulvo
