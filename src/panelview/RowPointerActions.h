#pragma once

// Everything the pointer does over one row of the clip list, as callbacks the row supplies, and the
// small machine that turns raw presses, moves and releases into calls of them: a plain click, a
// click with Ctrl or Shift (on the press, nothing on the release), a right click, reordering by the
// grip, and a drag out of the panel, armed once the pointer has moved 6 points from the press and
// started as soon as the row's contents are ready. The machine knows nothing of clips; what a click
// means stays with the row.

#include <QPointF>

#include <functional>
#include <optional>

namespace tulvo {

struct RowPointerActions {
    struct ReorderActions {
        std::function<void()> onBegan;
        // The pointer's vertical distance from the press, downward positive.
        std::function<void(double)> onChanged;
        std::function<void()> onEnded;
    };
    struct DragOutActions {
        // At every plain press, so that the contents can be prepared before the pointer moves.
        std::function<void()> prepare;
        // Whether the contents are ready; asked again at every move until they are.
        std::function<bool()> ready;
        // Starts the drag (it may run to its end before returning).
        std::function<void()> start;
        // The press armed a drag that never started.
        std::function<void()> cancel;
    };

    std::function<void()> onLeftClick;
    std::function<void(bool command, bool shift)> onModifiedClick;
    // At every right press, before the menu.
    std::function<void()> onRightClick;
    std::optional<ReorderActions> reorder;
    std::optional<DragOutActions> dragOut;
};

class RowPointerTracker {
public:
    // A press and release closer than this is a click; this far or farther arms a drag out.
    static constexpr double kDragArmDistance = 6;

    enum class State { idle, gripPressed, reordering, pendingClick, armed, draggingOut, modifiedPress };

    // A press at `point` (row coordinates; `windowY` in window coordinates) with the given button
    // and modifiers; `onGrip` when the press lies in the reorder grip of a reorderable row.
    void press(RowPointerActions actions, QPointF point, double windowY, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers, bool onGrip);
    void move(QPointF point, double windowY);
    void release();
    // The drag that began has ended (the drag runs inside `start`; no release follows it).
    void dragEnded();

    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::idle; }
    bool isReordering() const { return m_state == State::reordering; }

private:
    RowPointerActions m_actions;
    State m_state = State::idle;
    QPointF m_pressPoint;
    double m_startY = 0;
};

} // namespace tulvo
