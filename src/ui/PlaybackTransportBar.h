#pragma once

// A compact capsule of playback controls over one MediaPlayback: play/pause, a scrubber, the elapsed
// and total time and, when asked for, a mute button. It keeps no playback state of its own: every
// control shows the controller's published values and calls its operations.

#include "ui/PanelTheme.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPainter;
class QSlider;

namespace tulvo {

class Localizer;
class MediaPlayback;

// Minutes and seconds, "%d:%02d": rounded to whole seconds (halves away from zero), negative as 0,
// minutes without an upper bound and no hours field.
QString durationString(double seconds);

// What the bar shows, from the controller's state.
namespace PlaybackTransport {
QString playSymbol(bool isPlaying);
QString muteSymbol(bool isMuted);
// The key of the mute button's help text; it names what a click will do.
QString muteHelpKey(bool isMuted);
// "elapsed / total", e.g. "1:03 / 2:05".
QString timeText(double progress, double duration);
} // namespace PlaybackTransport

class PlaybackTransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr int kHorizontalPadding = 10;
    static constexpr int kVerticalPadding = 5;
    static constexpr int kButtonSize = 20;
    static constexpr int kSymbolPointSize = 11;
    static constexpr int kTimePointSize = 10;

    // `onMuteToggled` hears the mute state after each press of the mute button (also when the
    // controller cannot mute and the state stayed).
    PlaybackTransportBar(MediaPlayback& playback, int sliderWidth, bool showsMuteToggle,
                         std::function<void(bool isMuted)> onMuteToggled, const Localizer& texts,
                         QWidget* parent = nullptr);
    ~PlaybackTransportBar() override;

    void setTheme(const PanelTheme& theme);
    const PanelTheme& theme() const { return m_theme; }

    QAbstractButton* playPauseButton() const;
    QSlider* scrubber() const;
    QLabel* timeLabel() const;
    // Null without a mute button.
    QAbstractButton* muteButton() const;
    // The symbols the buttons show now.
    QString shownPlaySymbol() const;
    QString shownMuteSymbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class SymbolButton;
    class Scrubber;

    void refresh();
    void applyTheme();

    MediaPlayback& m_playback;
    const Localizer& m_texts;
    std::function<void(bool)> m_onMuteToggled;
    PanelTheme m_theme;
    SymbolButton* m_playButton = nullptr;
    Scrubber* m_scrubber = nullptr;
    QLabel* m_time = nullptr;
    SymbolButton* m_muteButton = nullptr;
};

} // namespace tulvo
