#include "pinfile/PinnedAudioView.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "media/AudioWaveform.h"
#include "media/MediaPlayer.h"
#include "pin/PinnedStickerAppearance.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pinfile/PinnedFileOpening.h"
#include "pinsession/PinnedImageSessionController.h"
#include "previews/WaveformAreaView.h"
#include "settings/DesktopAppearance.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"
#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"
#include "ui/PlaybackTransportBar.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace tulvo {

PinnedAudioView::PinnedAudioView(QString path, PinnedImageSessionController& sessionController,
                                 const PinnedFileCardServices& services, PinnedFileCardCallbacks callbacks,
                                 QWidget* parent)
    : QWidget(parent), m_path(std::move(path)), m_session(sessionController), m_services(services)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The card's children fade with the pin through one opacity effect.
    m_card = new QWidget(this);
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    m_card->setGraphicsEffect(new QGraphicsOpacityEffect(m_card));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    auto* name = new QLabel(m_card);
    name->setObjectName(QStringLiteral("audioName"));
    name->setFont(panelFont(kNamePointSize, QFont::Medium));
    name->setAlignment(Qt::AlignHCenter);
    name->setText(QFileInfo(m_path).fileName());
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(name);
    m_area = new WaveformAreaView({.barWidth = kBarWidth,
                                   .barSpacing = kBarSpacing,
                                   .placeholderSymbolSize = kPlaceholderSymbolSize,
                                   .spinnerSize = kSpinnerSize},
                                  {.state = [this] { return waveformArea(); },
                                   .samples = [this]() -> const std::vector<float>& { return *m_waveform; },
                                   .theme = [this] { return PanelTheme(isDark()); }},
                                  m_card);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_area, 1);

    if (m_services.players)
        if (std::unique_ptr<MediaPlayer> player = m_services.players->makePlayer()) {
            m_playback = std::make_unique<MediaPlayback>(m_path, /*autoplay*/ false, /*muted*/ false,
                                                         /*loops*/ false, /*canMute*/ false,
                                                         std::move(player), m_services.fileAccess);
            m_bar = new PlaybackTransportBar(*m_playback, kSliderWidth, false, {}, m_services.texts, m_card);
            column->addWidget(m_bar, 0, Qt::AlignHCenter);
        }

    PinnedCardInteractionOverlay overlay = PinnedCardInteractionOverlay::forPin(
        m_session, std::move(callbacks.onHoverChanged), std::move(callbacks.onPointerMoved),
        std::move(callbacks.onRightClick));
    overlay.onDoubleClick = m_lifetime.bind([this] {
        if (m_services.workspace)
            PinnedFileOpening::open(m_services.fileAccess, m_path, *m_services.workspace);
    });
    overlay.reservedBottom = PinnedAudioStickerMetrics::kTransportStripHeight;
    m_interaction = overlay.makeView(this);

    using Session = PinnedImageSessionController;
    connect(&m_session, &Session::opacityChanged, this, [this] { applyOpacity(); });
    connect(&m_session, &Session::isCommandRevealingTransparentStickerChanged, this,
            [this] { applyOpacity(); });
    applyOpacity();
    loadWaveform();
}

PinnedAudioView::~PinnedAudioView()
{
    m_lifetime.end();
    if (m_cancelled) m_cancelled->store(true);
    // The bar watches the player: it goes first.
    delete m_bar;
    m_bar = nullptr;
    m_playback.reset();
}

PinnedAudioView::WaveformArea PinnedAudioView::waveformArea() const
{
    return WaveformAreaView::stateOf(m_waveform, m_waveformLoaded);
}

bool PinnedAudioView::isDark() const
{
    return m_services.appearance && m_services.appearance->systemIsDark();
}

bool PinnedAudioView::isRevealingTransparent() const
{
    return PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(
        m_session.opacity(), m_session.isCommandRevealingTransparentSticker());
}

void PinnedAudioView::applyOpacity()
{
    const PanelTheme theme(isDark());
    if (m_bar) m_bar->setTheme(theme);
    if (auto* name = m_card->findChild<QLabel*>(QStringLiteral("audioName"))) {
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, theme.fgSecondary());
        name->setPalette(palette);
    }
    // Fully transparent and revealed: the card is hidden and only the outline is painted.
    const double opacity = isRevealingTransparent() ? 0.0 : m_session.opacity();
    static_cast<QGraphicsOpacityEffect*>(m_card->graphicsEffect())->setOpacity(opacity);
    update();
}

void PinnedAudioView::loadWaveform()
{
    if (!m_services.executor || !m_services.mainQueue) {
        m_waveformLoaded = true;
        m_area->refresh();
        return;
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    auto done = onMainThread<std::optional<std::vector<float>>>(
        m_services.mainQueue, m_lifetime, [this](std::optional<std::vector<float>> waveform) {
            m_cancelled.reset();
            m_waveform = std::move(waveform);
            m_waveformLoaded = true;
            m_area->refresh();
        });
    // The decoding holds what it needs by value and the access, which outlives every pin.
    m_services.executor->post(
        [path = m_path, cancelled, access = &m_services.fileAccess, done = std::move(done)] {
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

void PinnedAudioView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double radius = PinnedStickerTransparentRevealAppearance::kCornerRadius;
    if (isRevealingTransparent()) {
        QColor outline = palette().color(QPalette::Highlight);
        outline.setAlphaF(float(PinnedStickerTransparentRevealAppearance::kBorderOpacity));
        painter.setPen(QPen(outline, PinnedStickerTransparentRevealAppearance::kBorderWidth));
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        return;
    }
    const PanelTheme theme(isDark());
    painter.setOpacity(m_session.opacity());
    QPainterPath card;
    card.addRoundedRect(bounds, radius, radius);
    painter.fillPath(card, theme.background());
    painter.setPen(QPen(theme.stroke(), 1));
    painter.drawPath(card);
}

void PinnedAudioView::resizeEvent(QResizeEvent*)
{
    m_card->setGeometry(rect());
    m_interaction->setGeometry(rect());
    m_interaction->raise();
}

void PinnedAudioView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_playback) m_playback->pause();
}

} // namespace tulvo
