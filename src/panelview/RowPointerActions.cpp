#include "panelview/RowPointerActions.h"

#include <cmath>

namespace tulvo {

void RowPointerTracker::press(RowPointerActions actions, QPointF point, double windowY,
                              Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool onGrip)
{
    m_actions = std::move(actions);
    m_state = State::idle;
    if (button == Qt::RightButton) {
        if (m_actions.onRightClick) m_actions.onRightClick();
        return;
    }
    if (button != Qt::LeftButton) return;
    if (onGrip && m_actions.reorder) {
        m_state = State::gripPressed;
        m_startY = windowY;
        return;
    }
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (command || shift) {
        m_state = State::modifiedPress;
        if (m_actions.onModifiedClick) m_actions.onModifiedClick(command, shift);
        return;
    }
    m_state = State::pendingClick;
    m_pressPoint = point;
    if (m_actions.dragOut && m_actions.dragOut->prepare) m_actions.dragOut->prepare();
}

void RowPointerTracker::move(QPointF point, double windowY)
{
    switch (m_state) {
    case State::gripPressed:
        m_state = State::reordering;
        if (m_actions.reorder->onBegan) m_actions.reorder->onBegan();
        [[fallthrough]];
    case State::reordering:
        if (m_actions.reorder->onChanged) m_actions.reorder->onChanged(windowY - m_startY);
        return;
    case State::pendingClick: {
        if (!m_actions.dragOut) return;
        const QPointF delta = point - m_pressPoint;
        if (std::hypot(delta.x(), delta.y()) < kDragArmDistance) return;
        m_state = State::armed;
        [[fallthrough]];
    }
    case State::armed: {
        const auto& drag = *m_actions.dragOut;
        // The contents may still be on their way: the next move asks again.
        if (!drag.ready || !drag.ready()) return;
        m_state = State::draggingOut;
        if (drag.start) drag.start();
        return;
    }
    case State::idle:
    case State::draggingOut:
    case State::modifiedPress: return;
    }
}

void RowPointerTracker::release()
{
    const State state = std::exchange(m_state, State::idle);
    switch (state) {
    case State::reordering:
        if (m_actions.reorder->onEnded) m_actions.reorder->onEnded();
        break;
    case State::pendingClick:
        if (m_actions.onLeftClick) m_actions.onLeftClick();
        break;
    case State::armed:
        if (m_actions.dragOut->cancel) m_actions.dragOut->cancel();
        break;
    default: break;
    }
    m_actions = {};
}

void RowPointerTracker::dragEnded()
{
    // Called from inside the drag's own start callback: the callbacks stay until the next press.
    if (m_state == State::draggingOut) m_state = State::idle;
}

} // namespace tulvo
