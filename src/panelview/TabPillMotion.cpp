#include "panelview/TabPillMotion.h"

#include <QWidget>

#include <algorithm>

namespace tulvo {

TabPillMotions::TabPillMotions(QWidget* owner)
    : m_owner(owner), m_ticker([this](double seconds) { tick(seconds); }, owner)
{
}

void TabPillMotions::aim(const std::vector<TabPillTarget>& targets)
{
    std::unordered_map<QString, TabPillMotion> kept;
    for (const TabPillTarget& target : targets) {
        const auto found = m_pills.find(target.id);
        if (found == m_pills.end()) {
            TabPillMotion fresh{MotionValue(target.x), MotionValue(target.dragged ? 1 : 0),
                                MotionValue(target.dropTarget ? 1 : 0), MotionValue(target.hovered ? 1 : 0)};
            kept.emplace(target.id, fresh);
            continue;
        }
        TabPillMotion motion = found->second;
        if (target.dragged)
            motion.x.jumpTo(target.x);
        else
            motion.x.animateTo(target.x, kPlaceCurve);
        motion.lift.animateTo(target.dragged ? 1 : 0, kLiftCurve);
        motion.drop.animateTo(target.dropTarget ? 1 : 0, kDropCurve);
        motion.hover.animateTo(target.hovered ? 1 : 0, kHoverCurve);
        kept.emplace(target.id, motion);
    }
    m_pills = std::move(kept);
    if (isMoving()) m_ticker.start();
}

bool TabPillMotions::isMoving() const
{
    return std::ranges::any_of(m_pills, [](const auto& entry) {
        const TabPillMotion& m = entry.second;
        return m.x.isMoving() || m.lift.isMoving() || m.drop.isMoving() || m.hover.isMoving();
    });
}

double TabPillMotions::scale(const TabPillMotion& motion, double liftedScale, double dropScale)
{
    return 1 + (liftedScale - 1) * motion.lift.value() + (dropScale - 1) * motion.drop.value();
}

void TabPillMotions::tick(double seconds)
{
    for (auto& [id, m] : m_pills) {
        m.x.advance(seconds);
        m.lift.advance(seconds);
        m.drop.advance(seconds);
        m.hover.advance(seconds);
    }
    if (!isMoving()) m_ticker.stop();
    m_owner->update();
}

} // namespace tulvo
