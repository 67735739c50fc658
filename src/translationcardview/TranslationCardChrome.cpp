#include "translationcardview/TranslationCardChrome.h"

#include "translationcardview/TranslationCardPanel.h"

// Before the view's header, which names these Qt classes by an elaborated type.
#include <QScrollArea>
#include <QStackedWidget>

#include "translationcardview/TranslationResultView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace tulvo {

namespace chrome_detail {

// The grip's three strokes and their opacity.
constexpr double kGripLineOpacity = 0.55;

} // namespace chrome_detail

CardResizeGrip::CardResizeGrip(TranslationCardPanel& panel, QWidget* parent) : QWidget(parent), m_panel(panel)
{
    setCursor(Qt::SizeFDiagCursor);
    setFixedSize(16, 16);
}

void CardResizeGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's secondary text colour, so the grip follows light and dark.
    const TranslationResultView* view = m_panel.view();
    QColor colour = view != nullptr ? view->theme().fgSecondary() : palette().color(QPalette::WindowText);
    colour.setAlphaF(colour.alphaF() * chrome_detail::kGripLineOpacity);
    painter.setPen(QPen(colour, 1));
    const QRectF r = rect();
    // Three diagonal strokes in the bottom-right corner (y down here).
    for (const double length : {1.0, 5.0, 9.0})
        painter.drawLine(QPointF(r.right() - 2 - length, r.bottom() - 2),
                         QPointF(r.right() - 2, r.bottom() - 2 - length));
}

void CardResizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_initialFrame = m_panel.frameYUp();
    m_anchor = event->globalPosition();
    m_dragging = true;
}

void CardResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->globalPosition() - m_anchor;
    // Qt's y grows downward; the card's rules take a y-up delta.
    m_panel.resizeFromBottomRight(QSizeF(moved.x(), -moved.y()), m_initialFrame);
}

void CardResizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    m_panel.persistUserSize();
}

void CardWindowDrag::begin(QWidget& window, QPoint globalPosition, std::function<void()> finished)
{
    m_finished = std::move(finished);
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && handle->startSystemMove()) {
        // The window manager moves it from here; the window settles once it stops moving.
        m_manual.reset();
        return;
    }
    m_manual = Manual{globalPosition, window.pos()};
}

bool CardWindowDrag::handleMove(QWidget& window, QPoint globalPosition)
{
    if (!m_manual) return false;
    window.move(m_manual->windowStart + (globalPosition - m_manual->pointerStart));
    return true;
}

bool CardWindowDrag::handleRelease()
{
    if (!m_manual) return false;
    m_manual.reset();
    if (m_finished) m_finished();
    return true;
}

} // namespace tulvo
