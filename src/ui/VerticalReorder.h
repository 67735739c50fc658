#pragma once

// The arithmetic of reordering the rows of a vertical list by dragging: the drag under way and the
// measured height of every row. While a row is dragged it follows the pointer, and the rows it passes
// step out of its way by exactly its height; when it is let go the owner moves its data from the old
// index to the new one. Rows may differ in height.
//
// VerticalReorderList (beside this file) is the widget that applies it to a column of row widgets;
// an owner that paints its rows itself keeps a VerticalReorder and draws each row at offset().

#include <functional>
#include <map>
#include <optional>

namespace tulvo {

class VerticalReorder {
public:
    struct Session {
        // The dragged row; fixed for the session.
        int startIndex = 0;
        // Where the row would land if released now.
        int targetIndex = 0;
        // Vertical drag distance since the start, downward positive.
        double translation = 0;

        bool operator==(const Session&) const = default;
    };

    using Heights = std::map<int, double>;

    // The last measured height of each row, by index.
    Heights heights;

    const std::optional<Session>& session() const { return m_session; }
    bool isDragging() const { return m_session.has_value(); }
    bool isDragging(int index) const { return m_session && m_session->startIndex == index; }

    void begin(int index);
    // Nothing without a session.
    void update(double translation, int count);
    // Clears the session; when the row was moved, calls `commit` with (from, to).
    void end(const std::function<void(int from, int to)>& commit);

    // Where the dragged row lands: it passes its first neighbour once the drag covers half that
    // neighbour's height, the second once it covers the first's full height and half the second's,
    // and so on. It never leaves 0...count-1, and a neighbour that is unmeasured or empty stops it.
    static int target(int start, double translation, const Heights& heights, int count);
    // The vertical offset at which row `index` is drawn now.
    double offset(int index) const;

    // Two sets of reported heights merged; `later` wins for an index in both.
    static Heights merged(Heights earlier, const Heights& later);

    bool operator==(const VerticalReorder&) const = default;

private:
    std::optional<Session> m_session;
};

} // namespace tulvo
