#include "pin/PinnedStickerAppearance.h"

#include <algorithm>

namespace tulvo {

double PinnedStickerOpacityRange::clamp(double opacity)
{
    return std::clamp(opacity, kMinimum, kMaximum);
}

bool PinnedStickerOpacityRange::isFullyTransparent(double opacity)
{
    return opacity <= kFullyTransparent;
}

double PinnedTextFontSizeRange::clamp(double fontSize)
{
    return std::clamp(fontSize, kMinimum, kMaximum);
}

bool PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(double opacity, bool isRevealing)
{
    return PinnedStickerOpacityRange::isFullyTransparent(opacity) && isRevealing;
}

bool PinnedStickerTransparentRevealPolicy::hidesContent(double opacity, bool isRevealing)
{
    return shouldShowRevealBorder(opacity, isRevealing);
}

double PinnedStickerTransparentRevealPolicy::hostViewOpacity(double opacity, bool isRevealing)
{
    return shouldShowRevealBorder(opacity, isRevealing) ? 1.0 : opacity;
}

bool PinnedStickerMousePassthroughPolicy::shouldIgnoreMouseEvents(double opacity, bool isRevealing)
{
    return PinnedStickerOpacityRange::isFullyTransparent(opacity) && !isRevealing;
}

double PinnedStickerOpacityScroll::adjustedOpacity(double current, double deltaY, bool precise)
{
    return PinnedStickerOpacityRange::clamp(current + deltaY * (precise ? kPreciseStep : kWheelStep));
}

double PinnedTextFontSizeScroll::adjustedFontSize(double current, double deltaY, bool precise)
{
    return PinnedTextFontSizeRange::clamp(current + deltaY * (precise ? kPreciseStep : kWheelStep));
}

double duration(PinnedStickerScaleAnimation animation)
{
    switch (animation) {
    case PinnedStickerScaleAnimation::immediate: return 0.0;
    case PinnedStickerScaleAnimation::interactive: return 0.07;
    case PinnedStickerScaleAnimation::discrete: return 0.14;
    }
    return 0.0;
}

float PinnedImageAppearance::shadowOpacity(bool showsShadow)
{
    return showsShadow ? kBaseShadowOpacity : 0.0f;
}

namespace {
constexpr double kModeBorderWidth = 1.0;
constexpr double kModeTintOpacity = 0.08;
} // namespace

QString PinnedImageTextSelectionAppearance::buttonSymbol(bool isSelecting)
{
    return isSelecting ? QStringLiteral("checkmark") : QStringLiteral("text.viewfinder");
}

double PinnedImageTextSelectionAppearance::borderWidth(bool isSelecting)
{
    return isSelecting ? kModeBorderWidth : 0.0;
}

double PinnedImageTextSelectionAppearance::tintOpacity(bool isSelecting)
{
    return isSelecting ? kModeTintOpacity : 0.0;
}

QString PinnedTextEditingAppearance::buttonSymbol(bool isEditing)
{
    return isEditing ? QStringLiteral("checkmark") : QStringLiteral("square.and.pencil");
}

// A text pin keeps its border in both modes.
double PinnedTextEditingAppearance::borderWidth(bool)
{
    return kModeBorderWidth;
}

double PinnedTextEditingAppearance::tintOpacity(bool isEditing)
{
    return isEditing ? kModeTintOpacity : 0.0;
}

} // namespace tulvo
