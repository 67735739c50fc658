#include "previews/VideoFilePreview.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "media/MediaPlayer.h"
#include "media/VideoThumbnailMaker.h"
#include "panel/ClipImages.h"
#include "previews/PreviewServices.h"
#include "settings/SettingsService.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/InterfaceSettings.h"
#include "ui/MediaPlayback.h"
#include "ui/PlaybackTransportBar.h"
#include "ui/SymbolRegistry.h"

#include <QGraphicsOpacityEffect>
#include <QHashFunctions>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace tulvo {

QRectF MediaPreviewGeometry::fittedDown(const QSizeF& content, const QRectF& bounds)
{
    if (content.isEmpty() || bounds.isEmpty()) return {};
    const double scale =
        std::min({1.0, bounds.width() / content.width(), bounds.height() / content.height()});
    const QSizeF size = content * scale;
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                  size.width(), size.height());
}

bool MediaPreviewGeometry::clickTogglesPlayback(double y, double height, double reservedBottom)
{
    return !(reservedBottom > 0 && y >= height - reservedBottom);
}

// The picture, and the play glyph over it while paused. A click outside the reserved band plays or
// pauses.
class VideoFilePreview::Surface final : public QWidget {
public:
    explicit Surface(VideoFilePreview& preview) : QWidget(&preview), m_preview(preview) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& frame = m_preview.shownPicture();
        if (!frame.isNull()) {
            // Scaled to fit either way: a small video fills the pane as a player does.
            QSizeF size = frame.size();
            size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            painter.drawImage(target, frame);
        }
        if (!m_preview.showsPausedGlyph()) return;
        const QPointF centre = QRectF(rect()).center();
        const double radius = kGlyphDiameter / 2;
        // A soft shadow around the disc.
        for (int ring = 8; ring > 0; --ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, static_cast<int>(0.25 * 255 * (9 - ring) / 9.0 / 8)));
            painter.drawEllipse(centre, radius + ring, radius + ring);
        }
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(0.38 * 255)));
        painter.drawEllipse(centre, radius, radius);
        const double side = kGlyphSymbolSize;
        Symbols::paint(painter, QRectF(centre.x() - side / 2 + 2, centre.y() - side / 2, side, side),
                       QStringLiteral("play.fill"), QColor(255, 255, 255, static_cast<int>(0.92 * 255)));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const double reserved = m_preview.m_hovering ? kReservedBottom : 0;
        if (event->button() != Qt::LeftButton ||
            !MediaPreviewGeometry::clickTogglesPlayback(event->position().y(), height(), reserved)) {
            event->ignore();
            return;
        }
        event->accept();
        if (m_preview.m_playback) m_preview.m_playback->togglePlayPause();
    }

private:
    VideoFilePreview& m_preview;
};

VideoFilePreview::VideoFilePreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_fileAccess(services.fileAccess)
{
    if (!m_fileAccess) m_fileAccess = std::make_shared<SecurityScopedFileAccess>();
    setAttribute(Qt::WA_Hover);
    m_surface = new Surface(*this);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_barOpacity) m_barOpacity->setOpacity(value.toDouble());
    });
}

VideoFilePreview::~VideoFilePreview()
{
    m_lifetime.end();
    dropPlayer();
}

bool VideoFilePreview::receivesFrames() const
{
    return m_receivesFrames;
}

double VideoFilePreview::barOpacity() const
{
    return m_barOpacity ? m_barOpacity->opacity() : 0.0;
}

bool VideoFilePreview::showsPausedGlyph() const
{
    return m_playback && !m_playback->isPlaying();
}

const QImage& VideoFilePreview::shownPicture() const
{
    return m_frame.isNull() ? m_poster : m_frame;
}

void VideoFilePreview::update(const VideoFilePreviewInput& input)
{
    if (input == m_input) return;
    m_input = input;
    if (isVisible()) load();
}

void VideoFilePreview::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    if (m_bar) m_bar->setTheme(theme);
}

void VideoFilePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void VideoFilePreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_playback) return;
    m_playback->pause();
    m_playback->player().setFrameReceiver({});
    m_receivesFrames = false;
}

void VideoFilePreview::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void VideoFilePreview::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void VideoFilePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect().adjusted(kPadding, kPadding, -kPadding, -kPadding));
    placeBar();
}

void VideoFilePreview::dropPlayer()
{
    delete m_bar;
    m_bar = nullptr;
    m_barOpacity = nullptr;
    if (m_playback) {
        m_playback->pause();
        m_playback->player().setFrameReceiver({});
        m_receivesFrames = false;
    }
    m_playback.reset();
    m_frame = QImage();
}

void VideoFilePreview::load()
{
    dropPlayer();
    requestPoster();
    if (m_input.path.isEmpty() || !m_services.players) {
        m_surface->update();
        return;
    }
    std::unique_ptr<MediaPlayer> player = m_services.players->makePlayer();
    if (!player) {
        m_surface->update();
        return;
    }
    const bool muted =
        m_services.settings
            ? VideoPreviewMutePreference::isMuted(m_services.settings->current<InterfaceSettings>())
            : true;
    m_playback = std::make_unique<MediaPlayback>(m_input.path, false, muted, true, true, std::move(player),
                                                 *m_fileAccess);
    m_playback->player().setFrameReceiver(m_lifetime.bind([this](const QImage& frame) { takeFrame(frame); }));
    m_receivesFrames = true;
    connect(m_playback.get(), &MediaPlayback::isPlayingChanged, m_surface, [this] { m_surface->update(); });
    if (m_services.texts) {
        SettingsService* settings = m_services.settings;
        m_bar = new PlaybackTransportBar(
            *m_playback, kSliderWidth, true,
            [settings](bool isMuted) {
                if (settings) VideoPreviewMutePreference::set(isMuted, *settings);
            },
            *m_services.texts, this);
        m_bar->setTheme(m_theme);
        m_barOpacity = new QGraphicsOpacityEffect(m_bar);
        m_barOpacity->setOpacity(m_hovering ? 1.0 : 0.0);
        m_bar->setGraphicsEffect(m_barOpacity);
        m_bar->setAttribute(Qt::WA_TransparentForMouseEvents, !m_hovering);
        m_bar->show();
        m_bar->raise();
        placeBar();
    }
    m_surface->update();
}

void VideoFilePreview::setHovering(bool hovering)
{
    if (m_hovering == hovering) return;
    m_hovering = hovering;
    if (m_bar) m_bar->setAttribute(Qt::WA_TransparentForMouseEvents, !hovering);
    m_fade->stop();
    m_fade->setStartValue(barOpacity());
    m_fade->setEndValue(hovering ? 1.0 : 0.0);
    m_fade->start();
}

void VideoFilePreview::placeBar()
{
    if (!m_bar) return;
    const QSize size = m_bar->sizeHint();
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    m_bar->setGeometry(area.center().x() - size.width() / 2 + 1,
                       area.bottom() + 1 - kBarBottomPadding - size.height(), size.width(), size.height());
}

void VideoFilePreview::requestPoster()
{
    // The same file keeps its first frame (or the decoding under way) across showings.
    if (m_input.path == m_posterPath) return;
    m_posterPath = m_input.path;
    m_poster = QImage();
    const unsigned generation = ++m_posterGeneration;
    if (m_posterPath.isEmpty() || !m_services.executor || !m_services.mainQueue) return;
    auto done = onMainThread<std::optional<QImage>>(m_services.mainQueue, m_lifetime,
                                                    [this, generation](std::optional<QImage> picture) {
                                                        if (generation != m_posterGeneration) return;
                                                        m_poster = picture.value_or(QImage());
                                                        m_surface->update();
                                                    });
    // The decoding holds what it needs by value; only the answer is tied to this view.
    m_services.executor->post([path = m_posterPath, access = m_fileAccess, done = std::move(done)] {
        const SecurityScopedFileAccess::Handle handle = access->begin({path});
        const std::vector<QUrl> urls = handle.urls();
        const QString readable =
            !urls.empty() && urls.front().isLocalFile() ? urls.front().toLocalFile() : path;
        std::optional<QImage> picture = VideoThumbnailMaker::firstFrame(readable, kPosterMaxPixel);
        handle.stop();
        done(std::move(picture));
    });
}

void VideoFilePreview::takeFrame(const QImage& frame)
{
    m_frame = frame;
    m_surface->update();
}

AnimatedGIFPreview::AnimatedGIFPreview(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { step(); });
}

AnimatedGIFPreview::~AnimatedGIFPreview()
{
    m_lifetime.end();
}

void AnimatedGIFPreview::clear()
{
    ++m_generation;
    m_timer->stop();
    m_frames = {};
    m_frameSize = {};
    m_current = 0;
}

void AnimatedGIFPreview::update(const AnimatedGIFPreviewInput& input)
{
    const std::size_t hash = qHash(input.data);
    if (hash == m_dataHash && input.data.size() == m_dataSize) return;
    m_dataHash = hash;
    m_dataSize = input.data.size();
    clear();
    QWidget::update();
    if (input.data.isEmpty() || input.data.size() > ClipImages::animatedImageMaxBytes) return;
    if (!m_services.executor || !m_services.mainQueue || !m_services.clock) return;
    const unsigned generation = m_generation;
    auto done = onMainThread<std::optional<DecodedAnimation>>(
        m_services.mainQueue, m_lifetime, [this, generation](std::optional<DecodedAnimation> animation) {
            if (generation != m_generation || !animation) return;
            takeFrames(std::move(animation->frames), animation->canvasSize);
        });
    // The decoding holds what it needs by value; only the answer is tied to this view.
    m_services.executor->post([data = input.data, clock = m_services.clock, done = std::move(done)] {
        std::expected<DecodedAnimation, ImageDecodeError> animation =
            BoundedImageDecoder::decodeAnimation(data, AnimationDecodeLimits{}, *clock);
        done(animation ? std::optional<DecodedAnimation>(std::move(*animation)) : std::nullopt);
    });
}

void AnimatedGIFPreview::takeFrames(std::vector<AnimationFrame> frames, QSize canvasSize)
{
    if (frames.empty()) return;
    m_frames = std::move(frames);
    // Laid out as large as the animation is; the frames may have been decoded smaller.
    m_frameSize = canvasSize.isEmpty() ? m_frames.front().image.size() : canvasSize;
    m_current = 0;
    if (isVisible() && m_frames.size() > 1) m_timer->start(currentFrameDelayMs());
    QWidget::update();
}

void AnimatedGIFPreview::step()
{
    if (m_frames.size() < 2) return;
    m_current = (m_current + 1) % static_cast<int>(m_frames.size());
    m_timer->start(currentFrameDelayMs());
    QWidget::update();
}

bool AnimatedGIFPreview::isAnimating() const
{
    return m_timer->isActive();
}

int AnimatedGIFPreview::currentFrameDelayMs() const
{
    if (m_frames.empty()) return 0;
    const int delay = m_frames[static_cast<std::size_t>(m_current)].delayMs;
    return delay < kMinimumFrameDelayMs ? kDefaultFrameDelayMs : delay;
}

void AnimatedGIFPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_frames.size() > 1 && !m_timer->isActive()) m_timer->start(currentFrameDelayMs());
}

void AnimatedGIFPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing is stepped while nobody sees it.
    m_timer->stop();
}

void AnimatedGIFPreview::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
}

QRectF AnimatedGIFPreview::frameRect() const
{
    if (m_frames.empty()) return {};
    return MediaPreviewGeometry::fittedDown(m_frameSize, QRectF(rect()));
}

void AnimatedGIFPreview::paintEvent(QPaintEvent*)
{
    if (m_frames.empty()) return;
    const QImage& frame = m_frames[static_cast<std::size_t>(m_current)].image;
    if (frame.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frameRect(), frame);
}

} // namespace tulvo
