#include "widgets/HoverSensor.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace tulvo::widgets {

HoverSensor::HoverSensor(QWidget* watched, Report onChange)
    : QObject(watched), m_watched(watched), m_onChange(std::move(onChange))
{
    if (watched) watched->installEventFilter(this);
}

std::optional<QRectF> HoverSensor::screenFrame(const QWidget& widget)
{
    const QWidget* window = widget.window();
    if (!window || !window->windowHandle() || !widget.isVisible()) return std::nullopt;
    return QRectF(QRectF(widget.mapToGlobal(QPointF(0, 0)), QSizeF(widget.size())));
}

bool HoverSensor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::Enter:
            // The callback may delete the widget and this sensor with it: it runs from a copy.
            if (const auto report = m_onChange) report(true, screenFrame(*m_watched));
            break;
        case QEvent::Leave:
            if (const auto report = m_onChange) report(false, std::nullopt);
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

SwatchClickSensor::SwatchClickSensor(QWidget* watched, Report onClick)
    : QObject(watched), m_watched(watched), m_onClick(std::move(onClick))
{
    if (watched) watched->installEventFilter(this);
}

bool SwatchClickSensor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched) return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // Qt reports the second press of a double click as its own event.
        const int clickCount = type == QEvent::MouseButtonDblClick ? 2 : 1;
        if (const auto report = m_onClick) report(clickCount);
        return true;
    }
    // The press was taken; so is what belongs to it.
    if (type == QEvent::MouseButtonRelease ||
        (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons()))
        return true;
    return false;
}

} // namespace tulvo::widgets
