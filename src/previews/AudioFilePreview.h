#pragma once

// The preview of an audio file: its peak waveform above the shared transport bar (play and pause,
// scrubber, elapsed and total time; no mute button).
//
// Every time the view shows it makes a new player of its file (paused at the start) and loads the
// waveform again in the background; when it hides it pauses the player and drops the waveform load
// under way. A waveform that cannot be read leaves the waveform symbol in its place, with no
// message. Main thread.

#include "core/Lifetime.h"
#include "previews/WaveformAreaView.h"
#include "ui/PanelTheme.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MediaPlayback;
class PlaybackTransportBar;
class SecurityScopedFileAccess;
struct PreviewServices;

struct AudioFilePreviewInput {
    // The audio file.
    QString path;

    bool operator==(const AudioFilePreviewInput&) const = default;
};

class AudioFilePreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 20;
    static constexpr int kSpacing = 18;
    static constexpr int kWaveformHeight = 96;
    static constexpr int kWaveformInset = 12;
    static constexpr double kBarWidth = 3;
    static constexpr double kBarSpacing = 2;
    static constexpr int kSliderWidth = 150;
    static constexpr double kPlaceholderSymbolSize = 44;

    // What the waveform area shows.
    using WaveformArea = WaveformAreaView::State;

    AudioFilePreview(PreviewServices& services, QWidget* parent = nullptr);
    ~AudioFilePreview() override;

    using QWidget::update;
    // A new path, while shown, makes a new player and loads its waveform.
    void update(const AudioFilePreviewInput& input);
    void setTheme(const PanelTheme& theme);

    const AudioFilePreviewInput& input() const { return m_input; }
    // The player of the file; none before the view first shows.
    MediaPlayback* playback() const { return m_playback.get(); }
    PlaybackTransportBar* transportBar() const { return m_bar; }
    const std::optional<std::vector<float>>& waveform() const { return m_waveform; }
    bool waveformLoaded() const { return m_waveformLoaded; }
    WaveformArea waveformArea() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void cancelWaveform();
    void finishWaveform(unsigned generation, std::optional<std::vector<float>> waveform);

    PreviewServices& m_services;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    AudioFilePreviewInput m_input;
    PanelTheme m_theme;
    std::unique_ptr<MediaPlayback> m_playback;
    PlaybackTransportBar* m_bar = nullptr;
    WaveformAreaView* m_area = nullptr;
    std::optional<std::vector<float>> m_waveform;
    bool m_waveformLoaded = false;
    // Counts loads; a waveform that arrives for an earlier one is dropped.
    unsigned m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    Lifetime m_lifetime;
};

} // namespace tulvo
