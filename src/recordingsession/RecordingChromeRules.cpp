#include "recordingsession/RecordingChromeRules.h"

#include "hotkeys/DoubleTapMonitor.h"
#include "liveoverlay/LiveContextMenu.h"
#include "platform/DisplayCapturing.h"

#include <utility>

namespace tulvo::RecordingChromeRules {

std::optional<QString> holdToDrawName(DoubleTapModifier modifier, const BuildTarget& target)
{
    if (target.channel == BuildChannel::appStore) return std::nullopt;
    switch (modifier) {
    case DoubleTapModifier::off: return std::nullopt;
    case DoubleTapModifier::command: return QStringLiteral("Ctrl");
    case DoubleTapModifier::option: return QStringLiteral("Alt");
    case DoubleTapModifier::control: return QStringLiteral("Super");
    }
    return std::nullopt;
}

std::optional<std::uint64_t> drawModifier(DoubleTapModifier modifier, const BuildTarget& target)
{
    if (target.channel == BuildChannel::appStore) return std::nullopt;
    return eventFlag(modifier);
}

std::vector<LiveContextMenuEffectRow>
effectRows(const RecordingEffectsController::Options& options,
           const std::vector<RecordingEffectsController::Effect>& offered, const Localizer& texts)
{
    std::vector<LiveContextMenuEffectRow> rows;
    for (const RecordingEffectsController::Effect effect : offered) {
        LiveContextMenuEffectRow row;
        row.id = RecordingEffectsController::tag(effect);
        row.title = RecordingEffectsController::title(effect, texts);
        row.isOn = options[effect];
        row.keyEquivalent = LiveContextMenuEffectRow::digitKey(int(rows.size()));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<QRect> screenFrame(DisplayCapturing& displays, std::uint32_t displayID)
{
    for (const CaptureScreen& screen : displays.screens())
        if (screen.displayID == displayID) return screen.frame;
    return std::nullopt;
}

double primaryBottom(DisplayCapturing& displays)
{
    const std::vector<CaptureScreen> screens = displays.screens();
    if (screens.empty()) return 0;
    const CaptureScreen* primary = &screens.front();
    for (const CaptureScreen& screen : screens)
        if (screen.primary) primary = &screen;
    return primary->frame.y() + primary->frame.height();
}

QRectF yUp(const QRectF& rect, double primaryBottom)
{
    return {rect.x(), primaryBottom - rect.y() - rect.height(), rect.width(), rect.height()};
}

} // namespace tulvo::RecordingChromeRules
