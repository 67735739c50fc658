#pragma once

// How the category pills of both tab rows move: a pill glides to its new place (a spring of
// 0.22 s, damping 0.85) when a drag shifts it or a reorder lands, except the dragged pill itself,
// which follows the pointer; the dragged pill lifts (a spring of 0.16 s) with its shadow; a drop
// target grows in 0.12 s and a hovered pill lights up in 0.1 s (ease-out). Pills are known by their
// category id, so a pill that changes its index glides from where it was drawn.

#include "ui/MotionValue.h"

#include <QString>

#include <unordered_map>
#include <vector>

class QWidget;

namespace tulvo {

struct TabPillMotion {
    MotionValue x;     // the pill's left edge
    MotionValue lift;  // 0 resting, 1 lifted by a drag
    MotionValue drop;  // 0, or 1 while a drop of clips would land on it
    MotionValue hover; // 0, or 1 while hovered
};

struct TabPillTarget {
    QString id;
    double x = 0;
    bool dragged = false;
    bool dropTarget = false;
    bool hovered = false;
};

class TabPillMotions {
public:
    static constexpr SpringCurve kPlaceCurve{0.22, 0.85};
    static constexpr SpringCurve kLiftCurve{0.16, 0.85};
    static constexpr EaseOutCurve kDropCurve{0.12};
    static constexpr EaseOutCurve kHoverCurve{0.1};

    // Repaints `owner` while anything moves.
    explicit TabPillMotions(QWidget* owner);

    // Aims every pill at its target; pills seen for the first time start there, at rest, and pills
    // that are no longer listed are forgotten.
    void aim(const std::vector<TabPillTarget>& targets);
    // The pill's motion; aim() must have listed it.
    const TabPillMotion& motion(const QString& id) const { return m_pills.at(id); }
    bool isMoving() const;

    // The scale of a pill that lifts to `liftedScale` and grows to `dropScale` as a drop target.
    static double scale(const TabPillMotion& motion, double liftedScale, double dropScale);

private:
    void tick(double seconds);

    QWidget* m_owner;
    std::unordered_map<QString, TabPillMotion> m_pills;
    MotionTicker m_ticker;
};

} // namespace tulvo
