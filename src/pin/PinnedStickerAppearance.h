#pragma once

// The numbers every pin obeys: how far its opacity and a text pin's font size may go and how fast
// scrolling changes them, what a fully transparent pin does, how long a zoom animates, and the look
// of an image pin, of its text-selection mode and of a text pin's editing mode.
//
// A pin at an opacity of kFullyTransparent or less is fully transparent: mouse events pass through
// it to the windows below unless the user holds Ctrl (which reveals it); while revealed, its host is
// drawn at full opacity, its content is hidden and an outline shows where it is.
//
// Pure; any thread.

#include <QString>

namespace tulvo {

namespace PinnedStickerOpacityRange {
inline constexpr double kMinimum = 0.0;
inline constexpr double kMaximum = 1.0;
// At or below this a pin counts as fully transparent.
inline constexpr double kFullyTransparent = 0.0001;
double clamp(double opacity);
bool isFullyTransparent(double opacity);
} // namespace PinnedStickerOpacityRange

namespace PinnedTextFontSizeRange {
inline constexpr double kMinimum = 10.0;
inline constexpr double kMaximum = 100.0;
double clamp(double fontSize);
} // namespace PinnedTextFontSizeRange

// The outline around a fully transparent pin while Ctrl reveals it.
namespace PinnedStickerTransparentRevealAppearance {
inline constexpr double kBorderOpacity = 0.9;
inline constexpr double kBorderWidth = 1.0;
inline constexpr double kCornerRadius = 8.0;
} // namespace PinnedStickerTransparentRevealAppearance

namespace PinnedStickerTransparentRevealPolicy {
// Fully transparent and revealed.
bool shouldShowRevealBorder(double opacity, bool isRevealing);
bool hidesContent(double opacity, bool isRevealing);
// 1 while fully transparent and revealed; the opacity otherwise.
double hostViewOpacity(double opacity, bool isRevealing);
} // namespace PinnedStickerTransparentRevealPolicy

namespace PinnedStickerMousePassthroughPolicy {
// Fully transparent and not revealed.
bool shouldIgnoreMouseEvents(double opacity, bool isRevealing);
} // namespace PinnedStickerMousePassthroughPolicy

// Scrolling changes the opacity by deltaY x 0.015 (touchpad) or x 0.005 (wheel), within 0 ... 1.
namespace PinnedStickerOpacityScroll {
inline constexpr double kPreciseStep = 0.015;
inline constexpr double kWheelStep = 0.005;
double adjustedOpacity(double current, double deltaY, bool precise);
} // namespace PinnedStickerOpacityScroll

// Scrolling changes the font size by deltaY x 0.25 (touchpad) or x 0.08 (wheel), within 10 ... 100.
namespace PinnedTextFontSizeScroll {
inline constexpr double kPreciseStep = 0.25;
inline constexpr double kWheelStep = 0.08;
double adjustedFontSize(double current, double deltaY, bool precise);
} // namespace PinnedTextFontSizeScroll

// How a change of scale is animated.
enum class PinnedStickerScaleAnimation { immediate, interactive, discrete };
// Seconds: 0, 0.07, 0.14.
double duration(PinnedStickerScaleAnimation animation);

namespace PinnedImageAppearance {
inline constexpr double kCornerRadius = 8.0;
inline constexpr float kBaseShadowOpacity = 0.22f;
float shadowOpacity(bool showsShadow);
} // namespace PinnedImageAppearance

// The text-selection mode of an image pin: its button's symbol, border and tint.
namespace PinnedImageTextSelectionAppearance {
QString buttonSymbol(bool isSelecting);
double borderWidth(bool isSelecting);
double tintOpacity(bool isSelecting);
} // namespace PinnedImageTextSelectionAppearance

// The editing mode of a text pin: its button's symbol, border and tint.
namespace PinnedTextEditingAppearance {
QString buttonSymbol(bool isEditing);
double borderWidth(bool isEditing);
double tintOpacity(bool isEditing);
} // namespace PinnedTextEditingAppearance

} // namespace tulvo
