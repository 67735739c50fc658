#include "previews/ImagePreviewPane.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageAnalyzer.h"
#include "livetext/LiveTextImageSupport.h"
#include "localization/Localizer.h"
#include "ocr/TextRecognizing.h"
#include "previews/CheckerboardBackground.h"
#include "previews/PreviewServices.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

constexpr double shadowOffset = 10;
constexpr double shadowRadius = 10;
constexpr double shadowOpacity = 0.2;
constexpr double badgeFontPoints = 10;
constexpr double badgeHorizontalPadding = 6;
constexpr double badgeVerticalPadding = 3;
constexpr double footerHorizontalPadding = 20;
constexpr double footerVerticalPadding = 14;

double longSide(QSizeF size)
{
    return std::max(size.width(), size.height());
}

QFont badgeFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(badgeFontPoints);
    font.setWeight(QFont::Medium);
    return font;
}

QString badgeText(int percent)
{
    return QString::number(percent) + u'%';
}

// A soft shadow under the picture: rings of the rounded shape, fainter outwards, moved down.
void paintShadow(QPainter& painter, const QRectF& picture)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int rings = 5;
    for (int i = rings; i >= 1; --i) {
        const double grow = shadowRadius * i / rings;
        QColor color(0, 0, 0);
        color.setAlphaF(shadowOpacity / rings);
        painter.setBrush(color);
        const QRectF ring = picture.translated(0, shadowOffset).adjusted(-grow, -grow, grow, grow);
        painter.drawRoundedRect(ring, ImagePreviewCanvas::cornerRadius + grow,
                                ImagePreviewCanvas::cornerRadius + grow);
    }
    painter.restore();
}

} // namespace

ImagePreviewCanvas::ImagePreviewCanvas(PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    const bool liveText = services.liveText && services.liveText->isSupported() && services.texts &&
                          services.mainQueue && services.executor;
    if (liveText) {
        m_overlay = new ImageAnalysisOverlayView(*services.texts, this);
        m_overlay->setPasteboard(services.pasteboard, services.ownPasteboardWrites);
        m_overlay->setMouseTracking(true);
        m_overlay->installEventFilter(this);
        m_analyzer = std::make_unique<LiveTextImageAnalyzer>(*services.liveText, *services.mainQueue,
                                                             *services.executor);
    }
    m_zoom.setViewport(size(), devicePixelRatioF());
}

ImagePreviewCanvas::~ImagePreviewCanvas()
{
    m_lifetime.end();
    if (m_analyzer) m_analyzer->cancel();
}

void ImagePreviewCanvas::setPicture(const QImage& image, QSizeF pixelSize, FullResolutionLoader loader,
                                    int downsampleMaxPixel, bool placeholder, const QString& pictureHash)
{
    const QSizeF size = pixelSize.isEmpty() ? QSizeF(image.size()) : pixelSize;
    m_loader = std::move(loader);
    m_downsampleMaxPixel = downsampleMaxPixel;
    if (image.cacheKey() == m_image.cacheKey() && size == m_pixelSize && placeholder == m_placeholder &&
        pictureHash == m_pictureHash)
        return;
    resetFullResolution();
    m_image = image;
    m_placeholder = placeholder;
    m_pictureHash = pictureHash;
    m_pixelSize = size;
    m_zoom.setImagePixelSize(size);
    zoomChanged();
    analyze();
}

QRectF ImagePreviewCanvas::badgeRect() const
{
    const QFontMetricsF metrics(badgeFont(font()));
    const QString text = badgeText(m_zoom.percent());
    const double width = metrics.horizontalAdvance(text) + 2 * badgeHorizontalPadding;
    const double height = metrics.height() + 2 * badgeVerticalPadding;
    return QRectF(this->width() - badgePadding - width, badgePadding, width, height);
}

bool ImagePreviewCanvas::isOverText(QPointF point) const
{
    if (m_textRegions.empty() || m_textRegionsBounds.isEmpty()) return false;
    const QRectF picture = m_zoom.imageRect();
    if (picture.isEmpty()) return false;
    // Unit coordinates of the image, origin at the lower left.
    const QPointF unit((point.x() - picture.left()) / picture.width(),
                       1.0 - (point.y() - picture.top()) / picture.height());
    if (!m_textRegionsBounds.contains(unit)) return false;
    return std::any_of(m_textRegions.begin(), m_textRegions.end(),
                       [&](const QRectF& region) { return region.contains(unit); });
}

void ImagePreviewCanvas::toggleZoom(std::optional<QPointF> at)
{
    m_zoom.toggle(at);
    zoomChanged();
}

void ImagePreviewCanvas::resetFullResolution()
{
    ++m_fullGeneration;
    m_didRequestFull = false;
    m_full = QImage();
    update();
}

void ImagePreviewCanvas::zoomChanged()
{
    layoutOverlay();
    maybeLoadFullResolution();
    update();
}

void ImagePreviewCanvas::layoutOverlay()
{
    if (!m_overlay) return;
    if (m_overlay->geometry() != rect()) m_overlay->setGeometry(rect());
    m_overlay->setImageRect(m_zoom.imageRect());
}

void ImagePreviewCanvas::maybeLoadFullResolution()
{
    if (m_didRequestFull || !m_loader || m_image.isNull()) return;
    const double full = longSide(m_pixelSize);
    // What the display image really holds, when its producer made it smaller than the limit.
    const int shown = std::min(m_downsampleMaxPixel, int(longSide(m_image.size())));
    if (!SharpCrop::needsFullResolution(full, shown, m_zoom.magnification())) return;
    m_didRequestFull = true;
    const int generation = m_fullGeneration;
    m_loader(std::function<void(std::optional<QImage>)>(
        m_lifetime.bind([this, generation](std::optional<QImage> image) {
            // A result for an earlier picture, or one that came after a reset, is dropped; none
            // leaves the request standing, so the full image is not asked for again.
            if (generation != m_fullGeneration || !image || image->isNull()) return;
            m_full = std::move(*image);
            update();
        })));
}

void ImagePreviewCanvas::analyze()
{
    const int generation = ++m_analysisGeneration;
    if (m_analyzer) m_analyzer->cancel();
    m_textRegions.clear();
    m_textRegionsBounds = QRectF();
    if (!m_overlay) return;
    m_overlay->setAnalysis(std::nullopt);
    m_analysisWaitsForShow = false;
    // A thumbnail standing in for the display image is not worth reading: the display image that
    // replaces it is read instead.
    if (m_image.isNull() || m_placeholder) return;
    m_services.mainQueue->after(analysisDelaySeconds, m_lifetime, [this, generation] {
        if (generation != m_analysisGeneration) return;
        if (!isVisible()) {
            m_analysisWaitsForShow = true;
            return;
        }
        std::optional<RecognitionKey> picture;
        if (!m_pictureHash.isEmpty()) picture = RecognitionKey{m_pictureHash, m_pixelSize.toSize()};
        m_analyzer->analyze(
            m_image, m_overlay,
            [this, generation] {
                if (generation != m_analysisGeneration || !m_overlay->analysis()) return;
                m_textRegions.clear();
                m_textRegionsBounds = QRectF();
                for (const RecognizedLine& line : m_overlay->analysis()->lines) {
                    m_textRegions.push_back(line.normalizedBox);
                    m_textRegionsBounds = m_textRegionsBounds.united(line.normalizedBox);
                }
            },
            std::move(picture));
    });
}

void ImagePreviewCanvas::applyHoverCursor(QPointF point, bool altHeld)
{
    const Qt::CursorShape shape = badgeRect().contains(point)       ? Qt::ArrowCursor
                                  : (altHeld || !isOverText(point)) ? Qt::OpenHandCursor
                                                                    : Qt::IBeamCursor;
    setCursor(shape);
    if (m_overlay) m_overlay->setCursor(shape);
}

bool ImagePreviewCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (m_zoom.applyMagnify(gesture->value(), gesture->position())) zoomChanged();
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            toggleZoom(gesture->position());
            return true;
        }
        break;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_services.texts && badgeRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), m_services.texts->text(u"preview.imageToggleHelp"_qs), this,
                               badgeRect().toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    default: break;
    }
    return QWidget::event(event);
}

bool ImagePreviewCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_overlay) return QWidget::eventFilter(watched, event);
    // The overlay covers the canvas exactly, so its positions are the canvas's. It keeps what
    // happens over recognised text; everything else zooms and pans the picture.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool alt = mouse->modifiers() & Qt::AltModifier;
        if (!alt && !badgeRect().contains(mouse->position()) && isOverText(mouse->position())) return false;
        m_forwardingFromOverlay = true;
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(mouse);
        else
            mouseDoubleClickEvent(mouse);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_forwardingFromOverlay) {
            mouseMoveEvent(mouse);
            return true;
        }
        if (mouse->buttons() == Qt::NoButton)
            applyHoverCursor(mouse->position(), mouse->modifiers() & Qt::AltModifier);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (!m_forwardingFromOverlay) return false;
        m_forwardingFromOverlay = false;
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::NativeGesture:
    case QEvent::ToolTip: return this->event(event);
    default: return false;
    }
}

void ImagePreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Checkerboard::paint(painter, rect(), checkerCellSize, checkerOpacity);

    const QRectF picture = m_zoom.imageRect();
    if (!m_image.isNull() && !picture.isEmpty()) {
        paintShadow(painter, picture);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(picture, cornerRadius, cornerRadius);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Only the part of the bitmap that lands on screen is drawn.
        const QRectF target = picture.intersected(rect());
        if (!target.isEmpty()) {
            const double sx = m_image.width() / picture.width();
            const double sy = m_image.height() / picture.height();
            const QRectF source((target.left() - picture.left()) * sx, (target.top() - picture.top()) * sy,
                                target.width() * sx, target.height() * sy);
            painter.drawImage(target, m_image, source);
        }
        // The sharp crop: the visible part of the full image, from the magnification at which one
        // display-image pixel covers one device pixel.
        const double threshold = SharpCrop::threshold(
            longSide(m_pixelSize), std::min(m_downsampleMaxPixel, int(longSide(m_image.size()))));
        if (!m_full.isNull() && SharpCrop::showsAt(m_zoom.magnification(), threshold)) {
            if (const auto crop =
                    SharpCrop::cropFor(m_zoom.visibleDocumentRect(), m_zoom.naturalSize(), m_full.size())) {
                const double m = m_zoom.magnification();
                const QRectF destination((crop->destination.topLeft() - m_zoom.origin()) * m,
                                         crop->destination.size() * m);
                painter.drawImage(destination, m_full, QRectF(crop->source));
            }
        }
        painter.restore();
    }

    // The percentage badge.
    const QRectF badge = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.32 * 255)));
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    QColor ink(255, 255, 255);
    ink.setAlphaF(0.72);
    painter.setPen(ink);
    painter.setFont(badgeFont(font()));
    painter.drawText(badge, Qt::AlignCenter, badgeText(m_zoom.percent()));
}

void ImagePreviewCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_zoom.setViewport(size(), devicePixelRatioF());
    zoomChanged();
    if (m_analysisWaitsForShow) analyze();
}

void ImagePreviewCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The screen (and its pixel ratio) is known once shown.
    m_zoom.setViewport(size(), devicePixelRatioF());
    zoomChanged();
    if (m_analysisWaitsForShow) analyze();
}

void ImagePreviewCanvas::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Relief: the full image goes while nothing shows it; zooming again loads it again.
    resetFullResolution();
}

void ImagePreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (badgeRect().contains(event->position())) {
        toggleZoom();
        return;
    }
    m_panning = true;
    m_lastDrag = event->position();
    setCursor(Qt::ClosedHandCursor);
    if (m_overlay) m_overlay->setCursor(Qt::ClosedHandCursor);
}

void ImagePreviewCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    m_panning = false;
    // The badge toggles on each of its clicks already.
    if (badgeRect().contains(event->position())) return;
    toggleZoom(event->position());
}

void ImagePreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning) {
        applyHoverCursor(event->position(), event->modifiers() & Qt::AltModifier);
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    if (m_zoom.pan(delta)) zoomChanged();
    event->accept();
}

void ImagePreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_panning) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_panning = false;
    applyHoverCursor(event->position(), event->modifiers() & Qt::AltModifier);
    event->accept();
}

void ImagePreviewCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const bool precise = !event->pixelDelta().isNull();
    const bool zoomMode = (event->modifiers() & Qt::ControlModifier) || !precise;
    const QPointF lines = QPointF(event->angleDelta()) / 120.0;
    if (zoomMode) {
        const double delta = precise ? event->pixelDelta().y() : lines.y();
        if (delta != 0) {
            if (m_zoom.wheelZoom(delta, precise, event->position())) zoomChanged();
            return;
        }
    }
    const QPointF pan = precise ? QPointF(event->pixelDelta()) : lines * ImageZoomController::linePanPoints;
    if (m_zoom.pan(pan)) zoomChanged();
}

ImagePreviewPane::ImagePreviewPane(PreviewServices& services, QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_canvas = new ImagePreviewCanvas(services, this);
    m_layout->addWidget(m_canvas, 1);
    m_footerFrame = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(m_footerFrame);
    footerLayout->setContentsMargins(int(footerHorizontalPadding), int(footerVerticalPadding),
                                     int(footerHorizontalPadding), int(footerVerticalPadding));
    m_footerFrame->hide();
    m_layout->addWidget(m_footerFrame, 0);
}

ImagePreviewPane::~ImagePreviewPane() = default;

void ImagePreviewPane::setFilePathsFooterMaker(FooterMaker maker)
{
    m_footerMaker = std::move(maker);
}

void ImagePreviewPane::update(const ImagePreviewInput& input)
{
    m_canvas->setPicture(input.image, input.pixelSize, input.loadFullResolution, input.downsampleMaxPixel,
                         input.placeholder, input.pictureHash);
    if (input.filePaths == m_filePaths && (m_footer || input.filePaths.empty() || !m_footerMaker)) return;
    m_filePaths = input.filePaths;
    delete m_footer;
    m_footer = nullptr;
    if (!m_filePaths.empty() && m_footerMaker) m_footer = m_footerMaker(input, m_footerFrame);
    if (m_footer) m_footerFrame->layout()->addWidget(m_footer);
    m_footerFrame->setVisible(m_footer != nullptr);
}

void ImagePreviewPane::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_canvas->update();
}

} // namespace tulvo
