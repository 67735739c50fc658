#pragma once

// An audio pin's content: a compact player card with the file's name, the peak waveform of the file
// and, once the player is made, the transport bar (play and pause, scrubber, times; no mute) along
// the bottom. The waveform is read off the GUI thread; until it arrives a small ring turns, and a
// file whose waveform cannot be read shows the waveform symbol instead of bars.
//
// The card's mouse handling leaves the bottom strip (kTransportStripHeight) to the transport bar:
// elsewhere dragging moves the pin, an edge or corner resizes it freely (no smaller than 240 by 96)
// and a double-click opens the file (PinnedFileOpening). Playback never starts by itself and pauses
// when the card goes off screen. The card follows the pin's opacity; fully transparent and revealed
// (Ctrl held), only the accent outline shows.
//
// GUI thread only.

#include "core/Lifetime.h"
#include "pinfile/PinnedFileView.h"
#include "previews/WaveformAreaView.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MediaPlayback;
class PlaybackTransportBar;

namespace PinnedAudioStickerMetrics {
inline constexpr QSizeF kInitialSize{340, 132};
inline constexpr double kMinimumWidth = 240;
inline constexpr double kMinimumHeight = 96;
inline constexpr double kTransportStripHeight = 44;
} // namespace PinnedAudioStickerMetrics

class PinnedAudioView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 10;
    static constexpr double kNamePointSize = 11;
    static constexpr double kBarWidth = 2;
    static constexpr double kBarSpacing = 1;
    static constexpr double kPlaceholderSymbolSize = 28;
    static constexpr double kSpinnerSize = 14;
    static constexpr int kSliderWidth = 110;

    // What the waveform area shows.
    using WaveformArea = WaveformAreaView::State;

    PinnedAudioView(QString path, PinnedImageSessionController& sessionController,
                    const PinnedFileCardServices& services, PinnedFileCardCallbacks callbacks,
                    QWidget* parent = nullptr);
    ~PinnedAudioView() override;

    const QString& path() const { return m_path; }
    // None without a player.
    MediaPlayback* playback() const { return m_playback.get(); }
    PlaybackTransportBar* transportBar() const { return m_bar; }
    const std::optional<std::vector<float>>& waveform() const { return m_waveform; }
    bool waveformLoaded() const { return m_waveformLoaded; }
    WaveformArea waveformArea() const;
    bool isRevealingTransparent() const;
    PinnedCardBackingView& interaction() const { return *m_interaction; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadWaveform();
    void applyOpacity();
    bool isDark() const;

    const QString m_path;
    PinnedImageSessionController& m_session;
    PinnedFileCardServices m_services;
    PinnedCardBackingView* m_interaction = nullptr;
    QWidget* m_card = nullptr;
    WaveformAreaView* m_area = nullptr;
    std::unique_ptr<MediaPlayback> m_playback;
    PlaybackTransportBar* m_bar = nullptr;
    std::optional<std::vector<float>> m_waveform;
    bool m_waveformLoaded = false;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    Lifetime m_lifetime;
};

} // namespace tulvo
