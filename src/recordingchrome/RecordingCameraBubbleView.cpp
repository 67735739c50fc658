#include "recordingchrome/RecordingCameraBubbleView.h"

#include "recordingsession/RecordingCameraOptions.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"
#include "ui/SymbolRegistry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace camera_bubble_view_detail {

// Line-step units of Qt's wheel: one notch is 120 eighths of a degree... counted as 120.
constexpr double kAngleUnitsPerNotch = 120;
constexpr auto kPauseGlyph = u"\u2759\u2759";

// The bottom edge of the primary screen in Qt's global coordinates: y-up 0.
double primaryBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    const QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

} // namespace camera_bubble_view_detail

using namespace camera_bubble_view_detail;

QPointF yUpPoint(QPointF yDown)
{
    return {yDown.x(), primaryBottom() - yDown.y()};
}

QRectF yDownRect(const QRectF& yUp)
{
    return {yUp.x(), primaryBottom() - yUp.y() - yUp.height(), yUp.width(), yUp.height()};
}

QRectF yUpRect(const QRectF& yDown)
{
    return {yDown.x(), primaryBottom() - yDown.y() - yDown.height(), yDown.width(), yDown.height()};
}

RecordingCameraBubbleView::RecordingCameraBubbleView(RecordingCameraBubbleLook look,
                                                     PinnedStickerMagnifyEventRouter* router, bool composites)
    : CaptureChromePanel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus),
      m_look(look), m_router(router), m_composites(composites)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, m_composites);
    setObjectName(QStringLiteral("recordingCameraBubble"));
    setMouseTracking(true);
    m_placeholder = Symbols::image(QStringLiteral("person.crop.circle"), kPlaceholderPoints,
                                   devicePixelRatioF(), Qt::white);
    if (m_router)
        m_router->registerOwner(
            this, [this](const QNativeGestureEvent& event, QWindow* target) { return pinch(event, target); });
}

RecordingCameraBubbleView::~RecordingCameraBubbleView()
{
    if (m_router) m_router->unregisterOwner(this);
}

void RecordingCameraBubbleView::setGestures(RecordingCameraBubbleWindow::Gestures gestures)
{
    m_gestures = std::move(gestures);
}

void RecordingCameraBubbleView::applyLook(const RecordingCameraBubbleLook& look)
{
    // A picture of the old proportions is not stretched into the new shape: the next frame fills it.
    if (look.shape != m_look.shape) m_frame = QImage();
    m_look = look;
    updateMask();
    update();
    if (m_gestures.onContentSizeChange) m_gestures.onContentSizeChange();
}

void RecordingCameraBubbleView::showFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void RecordingCameraBubbleView::setPaused(bool paused)
{
    if (m_paused == paused) return;
    m_paused = paused;
    update();
}

QRectF RecordingCameraBubbleView::pictureRect() const
{
    return QRectF(rect()).adjusted(kShadowPadding, kShadowPadding, -kShadowPadding, -kShadowPadding);
}

QPainterPath RecordingCameraBubbleView::picturePath() const
{
    const QRectF picture = pictureRect();
    QPainterPath path;
    if (picture.isEmpty()) return path;
    const double radius = cornerRadius(m_look.shape, picture.size());
    path.addRoundedRect(picture, radius, radius);
    return path;
}

void RecordingCameraBubbleView::updateMask()
{
    // Without compositing the transparent margin would show as black: cut the window to the picture.
    if (m_composites) return;
    setMask(QRegion(picturePath().toFillPolygon().toPolygon()));
}

void RecordingCameraBubbleView::resizeEvent(QResizeEvent* event)
{
    CaptureChromePanel::resizeEvent(event);
    updateMask();
    if (m_gestures.onContentSizeChange) m_gestures.onContentSizeChange();
}

void RecordingCameraBubbleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect();
    if (picture.isEmpty()) return;
    const QPainterPath path = picturePath();
    const double radius = cornerRadius(m_look.shape, picture.size());

    if (m_composites && !m_look.cutOut && m_look.shadowOpacity > 0) {
        // A soft shadow below the picture: rings fading out over the shadow radius.
        const QRectF shadow = picture.translated(0, kShadowOffsetDown);
        painter.setPen(Qt::NoPen);
        const int rings = static_cast<int>(kShadowRadius);
        for (int ring = rings; ring >= 1; --ring) {
            const double grow = ring;
            const double alpha = m_look.shadowOpacity * (1.0 - double(ring) / (rings + 1)) / rings * 2;
            painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(std::min(alpha, 1.0))));
            painter.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        }
    }

    painter.save();
    painter.setClipPath(path);
    painter.setOpacity(m_paused ? kPausedOpacity : 1.0);
    if (!m_look.cutOut) painter.fillPath(path, Qt::black);
    if (!m_frame.isNull()) {
        // Aspect fill: the frame covers the picture, centred, its overflow cut off.
        const QSizeF source = m_frame.size();
        const double scale = std::max(picture.width() / source.width(), picture.height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target(picture.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.drawImage(target, m_frame);
    } else if (!m_placeholder.isNull()) {
        painter.setOpacity(painter.opacity() * kPlaceholderOpacity);
        const QSizeF glyph = m_placeholder.deviceIndependentSize();
        painter.drawImage(QRectF(picture.center() - QPointF(glyph.width() / 2, glyph.height() / 2), glyph),
                          m_placeholder);
    }
    painter.restore();

    if (m_paused) {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(kPauseGlyphPoints));
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        const QRectF band(picture.left(), picture.center().y() - 14, picture.width(), 28);
        painter.drawText(band, Qt::AlignCenter, QString::fromUtf16(kPauseGlyph));
    }

    if (!m_look.cutOut && m_look.borderWidth > 0 && m_look.borderColor.isValid()) {
        // The ring lies inside the picture's edge, as a layer border does.
        const double half = m_look.borderWidth / 2;
        const QRectF ring = picture.adjusted(half, half, -half, -half);
        const double ringRadius = std::max(radius - half, 0.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_look.borderColor, m_look.borderWidth));
        painter.drawRoundedRect(ring, ringRadius, ringRadius);
    }
}

bool RecordingCameraBubbleView::canPan() const
{
    return m_gestures.canPan && m_gestures.canPan();
}

void RecordingCameraBubbleView::updateCursor(QPointF local, Qt::KeyboardModifiers modifiers)
{
    if (m_dragging || m_panning) return;
    if (!picturePath().contains(local)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(modifiers.testFlag(Qt::AltModifier) && canPan() ? Qt::CrossCursor : Qt::OpenHandCursor);
}

void RecordingCameraBubbleView::enterEvent(QEnterEvent* event)
{
    updateCursor(event->position(), QGuiApplication::keyboardModifiers());
}

void RecordingCameraBubbleView::leaveEvent(QEvent*)
{
    if (!m_dragging && !m_panning) setCursor(Qt::ArrowCursor);
}

void RecordingCameraBubbleView::mousePressEvent(QMouseEvent* event)
{
    // The shadow margin is not the bubble: clicks there do nothing.
    if (!pictureRect().contains(event->position())) return;
    if (event->button() == Qt::RightButton) {
        if (m_gestures.onMenu) m_gestures.onMenu();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_dragStartMouse = m_lastPanMouse = yUpPoint(event->globalPosition());
    if (event->modifiers().testFlag(Qt::AltModifier) && canPan()) {
        m_panning = true;
        setCursor(Qt::CrossCursor);
        return;
    }
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    if (m_gestures.onDragBegan) m_gestures.onDragBegan();
}

void RecordingCameraBubbleView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pointer = yUpPoint(event->globalPosition());
    if (m_panning) {
        const QPointF step = pointer - m_lastPanMouse;
        m_lastPanMouse = pointer;
        if (m_gestures.onPan) m_gestures.onPan(QSizeF(step.x(), step.y()));
        return;
    }
    if (m_dragging) {
        const QPointF moved = pointer - m_dragStartMouse;
        if (m_gestures.onDrag) m_gestures.onDrag(QSizeF(moved.x(), moved.y()));
        return;
    }
    updateCursor(event->position(), event->modifiers());
}

void RecordingCameraBubbleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (m_dragging && m_gestures.onDragEnded) m_gestures.onDragEnded();
    m_dragging = false;
    m_panning = false;
    setCursor(Qt::OpenHandCursor);
}

void RecordingCameraBubbleView::wheelEvent(QWheelEvent* event)
{
    // A touchpad gives pixels; a wheel gives angle steps (with pixels empty).
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (!pixels.isNull())
        wheel({}, QPointF(pixels), event->modifiers());
    else
        wheel(QPointF(angle) / kAngleUnitsPerNotch, {}, event->modifiers());
    event->accept();
}

void RecordingCameraBubbleView::wheel(QPointF lineSteps, QPointF pixels, Qt::KeyboardModifiers modifiers)
{
    const bool precise = lineSteps.isNull();
    const QPointF steps = precise ? pixels : lineSteps;
    // Qt turns a vertical wheel into a horizontal one while Alt is held: take whichever moved.
    const double delta = steps.y() != 0 ? steps.y() : steps.x();
    if (delta == 0) return;
    const double fine = modifiers.testFlag(Qt::ShiftModifier) ? kFineFactor : 1.0;
    if (modifiers.testFlag(Qt::AltModifier)) {
        if (m_gestures.onScrollZoom)
            m_gestures.onScrollZoom(delta * (precise ? kZoomStepPrecise : kZoomStepLine) * fine);
        return;
    }
    if (m_gestures.onScrollSize)
        m_gestures.onScrollSize(delta * (precise ? kSizeStepPrecise : kSizeStepLine) * fine);
}

bool RecordingCameraBubbleView::pinch(const QNativeGestureEvent& event, QWindow* target)
{
    if (event.gestureType() != Qt::ZoomNativeGesture) return false;
    if (!target || target != windowHandle()) return false;
    if (!m_gestures.onMagnify) return false;
    return m_gestures.onMagnify(event.value(), event.modifiers().testFlag(Qt::AltModifier),
                                yUpPoint(event.globalPosition()));
}

} // namespace tulvo
