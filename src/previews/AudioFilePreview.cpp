#include "previews/AudioFilePreview.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "media/AudioWaveform.h"
#include "media/MediaPlayer.h"
#include "previews/PreviewServices.h"
#include "previews/WaveformAreaView.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"
#include "ui/PlaybackTransportBar.h"
#include "ui/SymbolRegistry.h"

#include <QVBoxLayout>

namespace tulvo {

AudioFilePreview::AudioFilePreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_fileAccess(services.fileAccess)
{
    if (!m_fileAccess) m_fileAccess = std::make_shared<SecurityScopedFileAccess>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addStretch(1);
    m_area = new WaveformAreaView({.barWidth = kBarWidth,
                                   .barSpacing = kBarSpacing,
                                   .inset = kWaveformInset,
                                   .placeholderSymbolSize = kPlaceholderSymbolSize},
                                  {.state = [this] { return waveformArea(); },
                                   .samples = [this]() -> const std::vector<float>& { return *m_waveform; },
                                   .theme = [this] { return m_theme; }},
                                  this);
    m_area->setFixedHeight(kWaveformHeight);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_area);
    column->addStretch(1);
}

AudioFilePreview::~AudioFilePreview()
{
    m_lifetime.end();
    cancelWaveform();
    // The bar watches the player: it goes first.
    delete m_bar;
    m_bar = nullptr;
    m_playback.reset();
}

AudioFilePreview::WaveformArea AudioFilePreview::waveformArea() const
{
    return WaveformAreaView::stateOf(m_waveform, m_waveformLoaded);
}

void AudioFilePreview::update(const AudioFilePreviewInput& input)
{
    if (input == m_input) return;
    m_input = input;
    if (isVisible()) load();
}

void AudioFilePreview::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    if (m_bar) m_bar->setTheme(theme);
    m_area->update();
}

void AudioFilePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void AudioFilePreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The player stays until the next showing replaces it; the waveform is loaded again then.
    if (m_playback) m_playback->pause();
    cancelWaveform();
    ++m_generation;
}

void AudioFilePreview::load()
{
    cancelWaveform();
    const unsigned generation = ++m_generation;
    delete m_bar;
    m_bar = nullptr;
    m_playback.reset();
    m_waveform.reset();
    m_waveformLoaded = false;
    const QString path = m_input.path;
    if (path.isEmpty()) {
        m_waveformLoaded = true;
        m_area->refresh();
        return;
    }

    if (m_services.players) {
        if (std::unique_ptr<MediaPlayer> player = m_services.players->makePlayer()) {
            m_playback = std::make_unique<MediaPlayback>(path, false, false, false, false, std::move(player),
                                                         *m_fileAccess);
            if (m_services.texts) {
                m_bar =
                    new PlaybackTransportBar(*m_playback, kSliderWidth, false, {}, *m_services.texts, this);
                m_bar->setTheme(m_theme);
                static_cast<QVBoxLayout*>(layout())->insertWidget(2, m_bar, 0, Qt::AlignHCenter);
            }
        }
    }
    m_area->refresh();

    if (!m_services.executor || !m_services.mainQueue) {
        finishWaveform(generation, std::nullopt);
        return;
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    auto done = onMainThread<std::optional<std::vector<float>>>(
        m_services.mainQueue, m_lifetime, [this, generation](std::optional<std::vector<float>> waveform) {
            finishWaveform(generation, std::move(waveform));
        });
    // The decoding holds what it needs by value; only the answer is tied to this view.
    m_services.executor->post([path, cancelled, access = m_fileAccess, done = std::move(done)] {
        std::optional<std::vector<float>> waveform;
        const SecurityScopedFileAccess::Handle handle = access->begin({path});
        const std::vector<QUrl> urls = handle.urls();
        const QString readable =
            !urls.empty() && urls.front().isLocalFile() ? urls.front().toLocalFile() : path;
        auto result = AudioWaveformLoader::waveform(readable, [&cancelled] { return cancelled->load(); });
        handle.stop();
        if (result) waveform = std::move(*result);
        done(std::move(waveform));
    });
}

void AudioFilePreview::cancelWaveform()
{
    if (m_cancelled) m_cancelled->store(true);
    m_cancelled.reset();
}

void AudioFilePreview::finishWaveform(unsigned generation, std::optional<std::vector<float>> waveform)
{
    if (generation != m_generation) return;
    m_cancelled.reset();
    m_waveform = std::move(waveform);
    m_waveformLoaded = true;
    m_area->refresh();
}

} // namespace tulvo
