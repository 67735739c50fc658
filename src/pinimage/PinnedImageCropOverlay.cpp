#include "pinimage/PinnedImageCropOverlay.h"

#include "screenshotoverlay/RegionSelectionChrome.h"
#include "widgets/CanvasCursors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

QColor accentColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}

} // namespace

PinnedImageCropChromeView::PinnedImageCropChromeView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

void PinnedImageCropChromeView::setRects(const QRectF& imageRect, const QRectF& cropRect)
{
    m_imageRect = imageRect;
    m_cropRect = cropRect;
    updateShape();
    update();
}

void PinnedImageCropChromeView::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    updateShape();
    update();
}

void PinnedImageCropChromeView::setShaped(bool shaped)
{
    m_shaped = shaped;
    if (!shaped) window()->clearMask();
    updateShape();
    update();
}

QRegion PinnedImageCropChromeView::chromeRegion() const
{
    const QRectF crop = cropViewRect();
    const double radius = RegionSelectionChrome::borderRadius(crop, m_cornerRadius);
    QPainterPath outline;
    // The handles run along the square rectangle, the border along the rounded one.
    outline.addRect(crop);
    if (radius > 0) outline.addRoundedRect(crop, radius, radius);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kShapeReach);
    QPainterPath kept = stroker.createStroke(outline);
    kept.addEllipse(gripCentre(), kGripReach, kGripReach);
    QRegion region;
    for (const QPolygonF& part : kept.toFillPolygons())
        region += QRegion(part.toPolygon(), Qt::WindingFill);
    return region;
}

void PinnedImageCropChromeView::updateShape()
{
    if (!m_shaped || m_imageRect.width() <= 0) return;
    // The view fills its panel, so its coordinates are the panel's.
    window()->setMask(chromeRegion());
}

void PinnedImageCropChromeView::setHoverHandle(std::optional<RectHandle> handle)
{
    if (handle == m_hoverHandle) return;
    m_hoverHandle = handle;
    update();
}

void PinnedImageCropChromeView::setRadiusHovered(bool hovered)
{
    if (hovered == m_radiusHovered) return;
    m_radiusHovered = hovered;
    update();
}

QPointF PinnedImageCropChromeView::gripCentre() const
{
    const QRectF crop = cropViewRect();
    const double inset =
        std::min(std::max(kGripInset, m_cornerRadius), std::min(crop.width(), crop.height()) / 2);
    return crop.topLeft() + QPointF(inset, inset);
}

bool PinnedImageCropChromeView::isGripHit(QPointF local) const
{
    const QPointF grip = gripCentre();
    return std::abs(local.x() - grip.x()) <= kGripReach && std::abs(local.y() - grip.y()) <= kGripReach;
}

std::optional<PinnedImageCropChromeView::RectHandle> PinnedImageCropChromeView::handleAt(QPointF local) const
{
    return RegionSelectionChrome::handleHit(cropViewRect(), local, kHandleTolerance, kHandleLeg);
}

void PinnedImageCropChromeView::paintEvent(QPaintEvent*)
{
    if (m_imageRect.width() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF crop = cropViewRect();
    const double radius = RegionSelectionChrome::borderRadius(crop, m_cornerRadius);

    if (!m_shaped) {
        QPainterPath dimmed;
        dimmed.setFillRule(Qt::OddEvenFill);
        dimmed.addRect(imageViewRect());
        if (radius > 0)
            dimmed.addRoundedRect(crop, radius, radius);
        else
            dimmed.addRect(crop);
        painter.fillPath(dimmed, QColor::fromRgbF(0, 0, 0, 0.5f));
    }

    const QColor accent = accentColor(*this);
    RegionSelectionChrome::strokeBorder(painter, crop, radius, accent);
    RegionSelectionChrome::drawHandles(painter, crop, m_activeHandle ? m_activeHandle : m_hoverHandle,
                                       accent);

    const bool highlighted = m_radiusHovered || m_radiusDragBase.has_value();
    const double gripRadius = highlighted ? 5.5 : 4;
    painter.setPen(QPen(highlighted ? QColor(Qt::white) : accent, 1));
    painter.setBrush(highlighted ? accent : QColor(Qt::white));
    painter.drawEllipse(gripCentre(), gripRadius, gripRadius);
}

void PinnedImageCropChromeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    // The grip is tested first: near a corner it wins over the corner's handle.
    if (isGripHit(p)) {
        m_radiusDragBase = RadiusDragBase{m_cornerRadius, gripCentre()};
        setRadiusHovered(true);
        setCursor(widgets::CanvasCursors().cornerRadiusCursor());
        if (onDragStateChanged) onDragStateChanged(true);
        return;
    }
    m_activeHandle = handleAt(p);
    setHoverHandle(m_activeHandle);
    if (!m_activeHandle) return;
    setCursor(RegionSelectionChrome::cursorShape(*m_activeHandle));
    if (onDragStateChanged) onDragStateChanged(true);
}

void PinnedImageCropChromeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_radiusDragBase)
        dragGrip(event->position());
    else if (m_activeHandle)
        dragHandle(event->position());
}

void PinnedImageCropChromeView::dragGrip(QPointF p)
{
    // Moving into the crop (right or down) rounds the corner more; moving out, less.
    const double dx = p.x() - m_radiusDragBase->grip.x();
    const double dy = p.y() - m_radiusDragBase->grip.y();
    const QRectF crop = cropViewRect();
    double radius =
        std::min(m_radiusDragBase->radius + std::min(dx, dy), std::min(crop.width(), crop.height()) / 2);
    radius = std::max(radius, 0.0);
    if (std::isnan(radius)) radius = 0;
    setCornerRadius(radius);
    if (onCornerRadiusChanged) onCornerRadiusChanged(m_cornerRadius);
}

void PinnedImageCropChromeView::dragHandle(QPointF p)
{
    using enum annotation::RectHandle;
    const RectHandle handle = *m_activeHandle;
    const QRectF image = imageViewRect();
    p.setX(std::clamp(p.x(), image.left(), std::max(image.left(), image.right())));
    p.setY(std::clamp(p.y(), image.top(), std::max(image.top(), image.bottom())));
    const QRectF crop = cropViewRect();
    double minX = crop.left(), minY = crop.top(), maxX = crop.right(), maxY = crop.bottom();
    if (handle == topLeft || handle == left || handle == bottomLeft)
        minX = std::min(p.x(), maxX - kMinimumCropSide);
    if (handle == topLeft || handle == top || handle == topRight)
        minY = std::min(p.y(), maxY - kMinimumCropSide);
    if (handle == topRight || handle == right || handle == bottomRight)
        maxX = std::max(p.x(), minX + kMinimumCropSide);
    if (handle == bottomLeft || handle == bottom || handle == bottomRight)
        maxY = std::max(p.y(), minY + kMinimumCropSide);
    m_cropRect = QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).translated(-kMargin, -kMargin);
    updateShape();
    update();
    if (onCropRectChanged) onCropRectChanged(m_cropRect);
}

void PinnedImageCropChromeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    if (m_radiusDragBase) {
        m_radiusDragBase.reset();
        m_radiusHovered = isGripHit(p);
        update();
        if (onDragStateChanged) onDragStateChanged(false);
        return;
    }
    if (!m_activeHandle) return;
    m_activeHandle.reset();
    setHoverHandle(handleAt(p));
    update();
    if (onDragStateChanged) onDragStateChanged(false);
}

// Moves the panel with the pin window it was shown over: X11 has no child windows that follow their
// parent.
class PinnedImageCropOverlay::Follower final : public QObject {
public:
    Follower(PinnedImageCropOverlay& owner, const QWidget& pinWindow)
        : m_owner(owner), m_pinWindow(&pinWindow)
    {
        const_cast<QWidget&>(pinWindow).installEventFilter(this);
    }
    ~Follower() override
    {
        if (m_pinWindow) const_cast<QWidget*>(m_pinWindow.data())->removeEventFilter(this);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    const QWidget* pinWindow() const { return m_pinWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pinWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            m_owner.reposition(*m_pinWindow);
        return false;
    }

private:
    PinnedImageCropOverlay& m_owner;
    QPointer<const QWidget> m_pinWindow;
};

PinnedImageCropOverlay::PinnedImageCropOverlay(bool translucent)
    : m_panel(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                     Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus))
{
    // Without a compositing manager a translucent window is drawn black over the pin.
    if (translucent) m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->resize(10, 10);
    m_view = new PinnedImageCropChromeView(m_panel.get());
    m_view->setShaped(!translucent);
    setHandleInteractive(false);
}

PinnedImageCropOverlay::~PinnedImageCropOverlay() = default;

void PinnedImageCropOverlay::reposition(const QWidget& pinWindow)
{
    const int margin = int(PinnedImageCropChromeView::kMargin);
    const QRect frame = pinWindow.geometry().adjusted(-margin, -margin, margin, margin);
    m_panel->setGeometry(frame);
    m_view->setGeometry(QRect(QPoint(0, 0), frame.size()));
}

void PinnedImageCropOverlay::show(const QWidget& pinWindow)
{
    if (!m_follower || m_follower->pinWindow() != &pinWindow)
        m_follower = std::make_unique<Follower>(*this, pinWindow);
    reposition(pinWindow);
    // The window manager keeps a window above the one it is transient for, also when the pin is
    // raised by being activated.
    m_panel->winId();
    if (QWindow* pin = pinWindow.windowHandle()) m_panel->windowHandle()->setTransientParent(pin);
    if (!m_panel->isVisible()) m_panel->show();
    m_panel->raise();
}

void PinnedImageCropOverlay::update(const QRectF& imageRect, const QRectF& cropRect)
{
    m_view->setRects(imageRect, cropRect);
}

std::optional<annotation::RectHandle> PinnedImageCropOverlay::handle(QPointF screen) const
{
    return m_view->handleAt(screen - QPointF(m_panel->pos()));
}

bool PinnedImageCropOverlay::isRadiusGrip(QPointF screen) const
{
    return m_view->isGripHit(screen - QPointF(m_panel->pos()));
}

void PinnedImageCropOverlay::setHandleInteractive(bool interactive)
{
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    if (QWindow* window = m_panel->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, !interactive);
}

void PinnedImageCropOverlay::hide()
{
    m_follower.reset();
    m_panel->hide();
    if (QWindow* window = m_panel->windowHandle()) window->setTransientParent(nullptr);
}

} // namespace tulvo
