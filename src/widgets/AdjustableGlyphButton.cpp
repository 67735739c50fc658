#include "widgets/AdjustableGlyphButton.h"

#include "core/MainQueue.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"
#include "widgets/BarButton.h"
#include "widgets/HoverSensor.h"
#include "widgets/ToolbarDragHandle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

#include <cmath>

namespace tulvo::widgets {

namespace {

double stepFor(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ShiftModifier) ? AdjustableGlyphButton::kShiftStep : 1;
}

} // namespace

AdjustableGlyphButton::AdjustableGlyphButton(AnnotationTooltip* tooltip, std::shared_ptr<MainQueue> mainQueue,
                                             QString symbol, QString caption, QWidget* parent)
    : QWidget(parent), m_tooltip(tooltip), m_mainQueue(std::move(mainQueue)), m_symbol(std::move(symbol)),
      m_caption(std::move(caption))
{
    // The keyboard is taken on hover, never by a click or Tab.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAccessibleName(m_caption);
    setFixedSize(sizeHint());
    // Its drags adjust; they never move the toolbar.
    ToolbarDragHandle::exempt(this);
}

AdjustableGlyphButton::~AdjustableGlyphButton()
{
    m_hoverValueWork.cancel();
}

void AdjustableGlyphButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol) return;
    m_symbol = symbol;
    update();
}

void AdjustableGlyphButton::setCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption);
}

void AdjustableGlyphButton::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    update();
}

void AdjustableGlyphButton::setAdjustable(bool adjustable)
{
    m_adjustable = adjustable;
}

QSize AdjustableGlyphButton::sizeHint() const
{
    return {int(kSize), int(kSize)};
}

QColor AdjustableGlyphButton::backgroundColor() const
{
    if (m_active)
        return withOpacity(palette().color(QPalette::Active, QPalette::Highlight),
                           BarButton::kActiveFillOpacity);
    if (m_hovering)
        return withOpacity(palette().color(QPalette::Active, QPalette::WindowText),
                           BarButton::kHoverFillOpacity);
    return Qt::transparent;
}

QString AdjustableGlyphButton::tooltipText(bool preferCurrentValue) const
{
    if (value) {
        if (const std::optional<QString> current = value())
            return m_caption + kValueSeparator.toString() + *current;
    }
    if (preferCurrentValue && hoverValue) {
        if (const std::optional<QString> hovered = hoverValue())
            return m_caption + kValueSeparator.toString() + *hovered;
    }
    return m_caption;
}

void AdjustableGlyphButton::showTooltip(bool preferCurrentValue)
{
    if (!m_tooltip) return;
    m_tooltip->show(tooltipText(preferCurrentValue), HoverSensor::screenFrame(*this),
                    AnnotationTooltip::Placement::above);
}

void AdjustableGlyphButton::grabKeyboard()
{
    QWidget* top = window();
    if (!top) return;
    QWidget* current = top->focusWidget();
    if (editsText(current)) return;
    if (current == this) return;
    m_priorFocus = current;
    setFocus(Qt::OtherFocusReason);
}

void AdjustableGlyphButton::returnKeyboard()
{
    // The window's keyboard, whether or not the window is the active one.
    if (window() && window()->focusWidget() == this) {
        if (m_priorFocus)
            m_priorFocus->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    m_priorFocus = nullptr;
}

void AdjustableGlyphButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    grabKeyboard();
    showTooltip(false);
    if (m_adjustable && m_mainQueue) {
        m_hoverValueWork.cancel();
        m_hoverValueWork = m_mainQueue->after(kHoverDelaySeconds, m_lifetime, [this] {
            m_hoverDelayElapsed = true;
            setCursor(Qt::SizeHorCursor);
            showTooltip(true);
        });
    }
    QWidget::enterEvent(event);
}

void AdjustableGlyphButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    m_hoverValueWork.cancel();
    m_hoverValueWork = {};
    m_hoverDelayElapsed = false;
    returnKeyboard();
    if (m_tooltip) m_tooltip->cancel();
    unsetCursor();
    QWidget::leaveEvent(event);
}

void AdjustableGlyphButton::hideEvent(QHideEvent* event)
{
    // Taken away under the pointer, the button gets no leave: it lets go of what hovering took.
    if (m_hovering) {
        QEvent leave(QEvent::Leave);
        leaveEvent(&leave);
    }
    QWidget::hideEvent(event);
}

void AdjustableGlyphButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_adjustable && m_hoverDelayElapsed) setCursor(Qt::SizeHorCursor);
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);

    const QPointF point = event->globalPosition();
    const double dx = point.x() - m_previous.x();
    // Up counts positive, as on a number line.
    const double dy = m_previous.y() - point.y();
    m_previous = point;
    m_travel += std::abs(dx) + std::abs(dy);
    if (m_travel > kDragThreshold) m_moved = true;

    if (onAdjustVector) {
        if (m_moved) {
            const QPointF local = event->position();
            const QPointF centre = QRectF(rect()).center();
            if (const auto report = onAdjustVector)
                report(QSizeF(local.x() - centre.x(), centre.y() - local.y()));
            showTooltip(true);
        }
        return;
    }
    const double step = stepFor(event->modifiers());
    m_dragAccum += dx + dy;
    while (m_dragAccum >= kDragPerStep) {
        adjust(step);
        m_dragAccum -= kDragPerStep;
    }
    while (m_dragAccum <= -kDragPerStep) {
        adjust(-step);
        m_dragAccum += kDragPerStep;
    }
    if (m_moved) showTooltip(true);
}

void AdjustableGlyphButton::beginPress(QPointF global, int clickCount)
{
    m_pressed = true;
    m_clickCount = clickCount;
    m_previous = global;
    m_travel = 0;
    m_moved = false;
    m_dragAccum = 0;
}

void AdjustableGlyphButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    beginPress(event->globalPosition(), 1);
}

void AdjustableGlyphButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click as this event.
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    beginPress(event->globalPosition(), 2);
}

void AdjustableGlyphButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_moved) {
        if (m_clickCount >= 2) {
            if (const auto reset = onReset) reset();
        } else if (const auto toggle = onToggle) {
            toggle();
        }
    }
    showTooltip(true);
}

void AdjustableGlyphButton::wheelEvent(QWheelEvent* event)
{
    // A touchpad gives pixels; a wheel gives notches of 120 eighths of a degree.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    const double amount = delta.y() != 0 ? delta.y() : delta.x();
    if (amount == 0) return;
    event->accept();
    m_scrollAccum += amount;
    const double threshold = precise ? kPreciseScrollPerStep : kWheelNotchesPerStep;
    const double step = stepFor(event->modifiers());
    while (m_scrollAccum >= threshold) {
        adjust(step);
        m_scrollAccum -= threshold;
    }
    while (m_scrollAccum <= -threshold) {
        adjust(-step);
        m_scrollAccum += threshold;
    }
    showTooltip(true);
}

void AdjustableGlyphButton::keyPressEvent(QKeyEvent* event)
{
    const double step = stepFor(event->modifiers());
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Equal:
    case Qt::Key_Plus: adjust(step); break;
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_Underscore: adjust(-step); break;
    case Qt::Key_0:
        if (const auto reset = onReset) reset();
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
    showTooltip(true);
}

void AdjustableGlyphButton::adjust(double step)
{
    if (const auto report = onAdjust) report(step);
}

void AdjustableGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(rect());
    if (const QColor fill = backgroundColor(); fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(square, kCornerRadius, kCornerRadius);
        painter.fillPath(path, fill);
    }
    const QPointF centre = square.center();
    Symbols::paint(
        painter,
        QRectF(centre.x() - kSymbolPoints / 2, centre.y() - kSymbolPoints / 2, kSymbolPoints, kSymbolPoints),
        m_symbol, palette().color(QPalette::Active, QPalette::WindowText));
}

} // namespace tulvo::widgets
