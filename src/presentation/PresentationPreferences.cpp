#include "presentation/PresentationPreferences.h"

#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// A stored number clamped into [lower, upper]; nothing stored gives the default. A value that is no
// number (NaN) reads as the lower bound, as a text that holds no number reads as 0.
double clampedOr(const std::optional<double>& stored, double fallback, double lower, double upper)
{
    if (!stored) return fallback;
    if (std::isnan(*stored)) return lower;
    return std::clamp(*stored, lower, upper);
}

// 0 for a value at most 0 (NaN too), else the smaller of the value and 1.
double unitLimited(double value)
{
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

bool isInkLifetimeChoice(std::int64_t seconds)
{
    return std::ranges::find(PresentationPreferences::kInkLifetimeChoices, seconds) !=
           PresentationPreferences::kInkLifetimeChoices.end();
}

bool PresentationSettings::*effectMember(PresentationEffect effect)
{
    switch (effect) {
    case PresentationEffect::cursor: return &PresentationSettings::effectCursor;
    case PresentationEffect::spotlight: return &PresentationSettings::effectSpotlight;
    case PresentationEffect::ripple: return &PresentationSettings::effectRipple;
    case PresentationEffect::keyDisplay: return &PresentationSettings::effectKeyDisplay;
    }
    return &PresentationSettings::effectCursor;
}

} // namespace

PresentationScope PresentationPreferences::scope(const PresentationSettings& settings)
{
    return settings.scope == rawName(PresentationScope::allScreens) ? PresentationScope::allScreens
                                                                    : PresentationScope::currentScreen;
}

void PresentationPreferences::setScope(SettingsService& settings, PresentationScope scope)
{
    settings.set(&PresentationSettings::scope, rawName(scope));
}

bool PresentationPreferences::magnifierEnabled(const PresentationSettings& settings)
{
    return settings.magnifier;
}

void PresentationPreferences::setMagnifierEnabled(SettingsService& settings, bool enabled)
{
    settings.set(&PresentationSettings::magnifier, enabled);
}

double PresentationPreferences::magnifierZoom(const PresentationSettings& settings)
{
    return clampedOr(settings.magnifierZoom, kDefaultMagnifierZoom, kMinMagnifierZoom, kMaxMagnifierZoom);
}

void PresentationPreferences::setMagnifierZoom(SettingsService& settings, double zoom)
{
    settings.set(&PresentationSettings::magnifierZoom,
                 clampedOr(zoom, kDefaultMagnifierZoom, kMinMagnifierZoom, kMaxMagnifierZoom));
}

double PresentationPreferences::spotlightRadius(const PresentationSettings& settings)
{
    return clampedOr(settings.spotlightRadius, kDefaultSpotlightRadius, kMinSpotlightRadius,
                     kMaxSpotlightRadius);
}

void PresentationPreferences::setSpotlightRadius(SettingsService& settings, double radius)
{
    settings.set(&PresentationSettings::spotlightRadius,
                 clampedOr(radius, kDefaultSpotlightRadius, kMinSpotlightRadius, kMaxSpotlightRadius));
}

bool PresentationPreferences::startsAnnotating(const PresentationSettings& settings)
{
    return settings.startsAnnotating;
}

void PresentationPreferences::setStartsAnnotating(SettingsService& settings, bool startsAnnotating)
{
    settings.set(&PresentationSettings::startsAnnotating, startsAnnotating);
}

LiveAnnotationBackdrop PresentationPreferences::backdrop(const PresentationSettings& settings)
{
    if (!settings.backdrop) return LiveAnnotationBackdrop::none;
    return fromRaw<LiveAnnotationBackdrop>(*settings.backdrop).value_or(LiveAnnotationBackdrop::none);
}

void PresentationPreferences::setBackdrop(SettingsService& settings, LiveAnnotationBackdrop backdrop)
{
    settings.set(&PresentationSettings::backdrop, rawName(backdrop));
}

annotation::AnnotationTool PresentationPreferences::lastTool(const PresentationSettings& settings)
{
    if (!settings.lastTool) return annotation::AnnotationTool::freehand;
    for (const annotation::AnnotationTool tool : LiveTools::presentationTools) {
        if (LiveTools::storedName(tool) != *settings.lastTool) continue;
        return tool == annotation::AnnotationTool::eraser ? annotation::AnnotationTool::freehand : tool;
    }
    return annotation::AnnotationTool::freehand;
}

void PresentationPreferences::setLastTool(SettingsService& settings, annotation::AnnotationTool tool)
{
    settings.set(&PresentationSettings::lastTool, LiveTools::storedName(tool).toString());
}

annotation::RGBAColor PresentationPreferences::lastColor(const PresentationSettings& settings)
{
    const auto& palette = LiveAnnotationToolbarModel::palette;
    const std::int64_t index = settings.lastColor;
    if (index < 0 || index >= static_cast<std::int64_t>(palette.size())) return annotation::colors::red;
    return palette[static_cast<std::size_t>(index)];
}

void PresentationPreferences::setLastColor(SettingsService& settings, const annotation::RGBAColor& color)
{
    const auto& palette = LiveAnnotationToolbarModel::palette;
    const auto found = std::ranges::find(palette, color);
    if (found == palette.end()) return;
    settings.set(&PresentationSettings::lastColor, static_cast<std::int64_t>(found - palette.begin()));
}

RecordingEffectColor PresentationPreferences::effectColor(const PresentationSettings& settings)
{
    if (!settings.effectColor) return RecordingEffectColor::yellow;
    return fromRaw<RecordingEffectColor>(*settings.effectColor).value_or(RecordingEffectColor::yellow);
}

void PresentationPreferences::setEffectColor(SettingsService& settings, RecordingEffectColor color)
{
    settings.set(&PresentationSettings::effectColor, rawName(color));
}

bool PresentationPreferences::effect(const PresentationSettings& settings, PresentationEffect effect,
                                     const BuildTarget& target)
{
    const std::vector<PresentationEffect> offered = PresentationEffects::offered(target);
    if (std::ranges::find(offered, effect) == offered.end()) return false;
    return settings.*effectMember(effect);
}

void PresentationPreferences::setEffect(SettingsService& settings, PresentationEffect effect, bool on)
{
    settings.set(effectMember(effect), on);
}

std::int64_t PresentationPreferences::inkLifetime(const PresentationSettings& settings)
{
    return isInkLifetimeChoice(settings.inkLifetime) ? settings.inkLifetime : 0;
}

void PresentationPreferences::setInkLifetime(SettingsService& settings, std::int64_t seconds)
{
    settings.set(&PresentationSettings::inkLifetime, isInkLifetimeChoice(seconds) ? seconds : 0);
}

std::optional<QPointF> PresentationPreferences::toolbarRelativeOrigin(const PresentationSettings& settings)
{
    if (!settings.toolbarRelX || !settings.toolbarRelY) return std::nullopt;
    return QPointF(unitLimited(*settings.toolbarRelX), unitLimited(*settings.toolbarRelY));
}

void PresentationPreferences::setToolbarRelativeOrigin(SettingsService& settings, QPointF origin)
{
    settings.update<PresentationSettings>([origin](PresentationSettings& record) {
        record.toolbarRelX = unitLimited(origin.x());
        record.toolbarRelY = unitLimited(origin.y());
    });
}

std::optional<PresentationDockPlacement>
PresentationPreferences::toolbarDock(const PresentationSettings& settings)
{
    if (!settings.toolbarDock) return std::nullopt;
    const auto edge = fromRaw<PresentationToolbarDock>(*settings.toolbarDock);
    if (!edge) return std::nullopt;
    return PresentationDockPlacement{*edge, unitLimited(settings.toolbarDockAlong.value_or(0))};
}

void PresentationPreferences::setToolbarDock(SettingsService& settings,
                                             const std::optional<PresentationDockPlacement>& dock)
{
    settings.update<PresentationSettings>([&dock](PresentationSettings& record) {
        if (dock) {
            record.toolbarDock = rawName(dock->edge);
            record.toolbarDockAlong = unitLimited(dock->along);
        } else {
            record.toolbarDock.reset();
            record.toolbarDockAlong.reset();
        }
    });
}

} // namespace tulvo
