#pragma once

// A column of row widgets that the user reorders by dragging a grip. While the pointer moves, the
// dragged row follows it, lifted above the others with a shadow, and the rows it passes slide out of
// its way by exactly its height; when it is let go the row takes its new place, the owner is told to
// move its data from the old index to the new one, and the rows settle with a spring. Rows may
// differ in height; each is as tall as its size hint.
//
// The owner adds its rows (and says which part of each is the grip) and keeps its data in the same
// order by handling onCommit. Main thread only.

#include "ui/VerticalReorder.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

namespace tulvo {

class VerticalReorderList : public QWidget {
    Q_OBJECT

public:
    // A drag starts once the pointer has moved this far from where it was pressed.
    static constexpr double kMinimumDragDistance = 2;
    // Spring response times (seconds): the rows stepping aside, the return of every row when the
    // drag ends, the lift and drop of the dragged row's shadow. All springs damp at 0.85.
    static constexpr double kStepAsideResponse = 0.2;
    static constexpr double kSettleResponse = 0.22;
    static constexpr double kLiftResponse = 0.16;
    static constexpr double kSpringDamping = 0.85;
    // The lifted row's shadow: black at this opacity, blurred over this radius, this far down.
    static constexpr double kShadowOpacity = 0.18;
    static constexpr double kShadowRadius = 6;
    static constexpr double kShadowOffsetY = 2;

    explicit VerticalReorderList(QWidget* parent = nullptr);
    ~VerticalReorderList() override;

    // Appends `row`, which the list takes as its child. Pressing `grip` (a widget inside the row, or
    // the row itself when null) and dragging moves the row.
    void addRow(QWidget* row, QWidget* grip = nullptr);
    // Removes the row at `index` and hands it back, no longer a child of the list; null for an index
    // outside the list. Ends a drag under way without committing it.
    QWidget* takeRow(int index);
    int count() const { return static_cast<int>(m_rows.size()); }
    QWidget* row(int index) const;

    // The drag under way and the measured heights.
    const VerticalReorder& reorder() const { return m_reorder; }

    // Told after the dragged row has taken its new place, with its old and new index.
    std::function<void(int from, int to)> onCommit;

    // The position of a spring that settles in `duration` (see springDuration) at the fraction
    // `progress` of that time: 0 at 0, 1 at 1, overshooting a little on the way.
    static double springProgress(double progress);
    // Milliseconds a spring of `response` seconds takes to settle within a thousandth of its way.
    static int springDuration(double response);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QPointer<QWidget> widget;
        QPointer<QWidget> grip;
        double shownY = 0;
        double targetY = 0;
        QVariantAnimation* slide = nullptr;
    };

    int rowOfGrip(const QObject* grip) const;
    double measuredHeight(const QWidget* row) const;
    void measure();
    // Moves every row towards where it belongs now; rows other than the dragged one slide on a
    // spring of `response` seconds.
    void placeRows(double response);
    void setShownY(Row& row, double y);
    void lift(int index);
    void drop();
    void endDrag(bool commit);

    std::vector<Row> m_rows;
    VerticalReorder m_reorder;
    // The grip pressed and where (global), until the button is released.
    int m_pressedRow = -1;
    QPointF m_pressPosition;
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    QVariantAnimation* m_shadowAnimation = nullptr;
    QPointer<QWidget> m_liftedRow;
};

} // namespace tulvo
