#include "livedrawingview/LiveDrawingToolbarParts.h"

#include <QEvent>
#include <QPainter>

namespace tulvo::livedrawingview {

namespace {

class DoubleClickFilter final : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && m_action) m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

LiveDrawingSwatch::LiveDrawingSwatch(annotation::RGBAColor color, Look look, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_look(look)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void LiveDrawingSwatch::setSelected(bool selected)
{
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize LiveDrawingSwatch::sizeHint() const
{
    return {m_look.side, m_look.side};
}

void LiveDrawingSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF((width() - m_look.diameter) / 2.0, (height() - m_look.diameter) / 2.0),
                        QSizeF(m_look.diameter, m_look.diameter));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(static_cast<float>(kOutlineOpacity));
    painter.setBrush(m_color.qColor());
    painter.setPen(QPen(outline, 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_selected) return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kRingWidth));
    const double out = m_look.ringOffset;
    painter.drawEllipse(circle.adjusted(-out, -out, out, out));
}

void onDoubleClick(QWidget* widget, std::function<void()> action)
{
    widget->installEventFilter(new DoubleClickFilter(widget, std::move(action)));
}

} // namespace tulvo::livedrawingview
