#pragma once

// The small rules the recording session's chrome follows: how the hold-to-draw key is named and
// which key flags draw, the effect rows of live drawing's context menu, the display a moved or
// followed area belongs to, and the one conversion the camera bubble needs.
//
// Coordinates: the session's rectangles are the desktop's (root window, y down); the camera
// bubble's are y up from the bottom of the primary display, and yUp() is where they meet.
//
// Pure functions, except primaryBottom() and screenFrame(), which read the displays.

#include "product/BuildTarget.h"
#include "recordingsession/RecordingEffectsController.h"
#include "settings/SettingsChoices.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class DisplayCapturing;
class Localizer;
struct LiveContextMenuEffectRow;

namespace RecordingChromeRules {

// The key held down to draw for a moment as people read it: "Ctrl", "Alt" or "Super"; none when the
// gesture is off or the build cannot watch the keyboard (the App Store channel).
std::optional<QString> holdToDrawName(DoubleTapModifier modifier, const BuildTarget& target);
// The key flags (KeyFlags) that draw while held; none under the same conditions.
std::optional<std::uint64_t> drawModifier(DoubleTapModifier modifier, const BuildTarget& target);

// One row per effect of `offered`, in its order: the effect's tag as id, its title, whether it is on
// in `options`, and the digit key of its position ("1" to "9", none from the tenth on).
std::vector<LiveContextMenuEffectRow>
effectRows(const RecordingEffectsController::Options& options,
           const std::vector<RecordingEffectsController::Effect>& offered, const Localizer& texts);

// The frame of the display `displayID`; none when it is not among the displays.
std::optional<QRect> screenFrame(DisplayCapturing& displays, std::uint32_t displayID);
// The bottom edge of the primary display (else the first), where y up is 0; 0 without displays.
double primaryBottom(DisplayCapturing& displays);
// A desktop rectangle (y down) in the y-up coordinates whose 0 is `primaryBottom`.
QRectF yUp(const QRectF& rect, double primaryBottom);

} // namespace RecordingChromeRules

} // namespace tulvo
