#include "widgets/ToolbarDragHandle.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>
#include <utility>

namespace tulvo::widgets {

namespace {

constexpr auto kExemptProperty = "tulvoToolbarDragExempt";

bool tracksOwnDrags(const QWidget* widget)
{
    return widget->property(kExemptProperty).toBool() || qobject_cast<const QAbstractSlider*>(widget) ||
           editsText(widget);
}

} // namespace

bool editsText(const QWidget* widget)
{
    return widget &&
           (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget));
}

ToolbarDragHandle::ToolbarDragHandle(QWidget* content, DragReport onDrag, std::function<void()> onDragEnded)
    : QObject(content), m_content(content), m_onDrag(std::move(onDrag)), m_onDragEnded(std::move(onDragEnded))
{
    // Presses on the buttons inside must be seen before the buttons take them, and the widgets inside
    // come and go with the rows: one filter on the application sees them all.
    if (m_content && qApp) qApp->installEventFilter(this);
}

ToolbarDragHandle::~ToolbarDragHandle()
{
    if (qApp) qApp->removeEventFilter(this);
}

void ToolbarDragHandle::exempt(QWidget* widget)
{
    if (widget) widget->setProperty(kExemptProperty, true);
}

bool ToolbarDragHandle::isExempt(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (tracksOwnDrags(at)) return true;
    return false;
}

bool ToolbarDragHandle::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!m_content || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_content && !m_content->isAncestorOf(widget)) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || m_dragging) return m_dragging;
        {
            // A press that a widget inside passes on reaches its parents too: each time it is judged by
            // the innermost widget under it.
            QWidget* target = widget->childAt(mouse->position().toPoint());
            if (!target) target = widget;
            m_tracking = m_onDrag && (!m_active || m_active()) && !isExempt(target);
            m_pressed = target;
        }
        m_pressGlobal = mouse->globalPosition();
        return false;
    case QEvent::MouseMove: {
        if (!m_tracking || !(mouse->buttons() & Qt::LeftButton)) return false;
        const QPointF moved = mouse->globalPosition() - m_pressGlobal;
        if (!m_dragging) {
            if (std::hypot(moved.x(), moved.y()) < kMinimumDistance) return false;
            m_dragging = true;
            // What was pressed is let go without a click.
            if (auto* button = qobject_cast<QAbstractButton*>(m_pressed.data())) button->setDown(false);
        }
        const bool first = std::exchange(m_isFirst, false);
        if (const auto report = m_onDrag) report(QSizeF(moved.x(), moved.y()), first);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton) return m_dragging;
        m_tracking = false;
        if (!m_dragging) return false;
        m_dragging = false;
        m_isFirst = true;
        if (auto* button = qobject_cast<QAbstractButton*>(m_pressed.data())) button->setDown(false);
        m_pressed = nullptr;
        if (const auto ended = m_onDragEnded) ended();
        return true;
    }
    default: return false;
    }
}

} // namespace tulvo::widgets
