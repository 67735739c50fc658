#include "presentation/PresentationPreferences.h"

#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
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

bool AppSettings::*effectMember(PresentationEffect effect)
{
    switch (effect) {
    case PresentationEffect::cursor: return &AppSettings::presentationEffectCursor;
    case PresentationEffect::spotlight: return &AppSettings::presentationEffectSpotlight;
    case PresentationEffect::ripple: return &AppSettings::presentationEffectRipple;
    case PresentationEffect::keyDisplay: return &AppSettings::presentationEffectKeyDisplay;
    }
    return &AppSettings::presentationEffectCursor;
}

const Setting<bool>& effectSetting(PresentationEffect effect)
{
    switch (effect) {
    case PresentationEffect::cursor: return setting::presentationEffectCursor;
    case PresentationEffect::spotlight: return setting::presentationEffectSpotlight;
    case PresentationEffect::ripple: return setting::presentationEffectRipple;
    case PresentationEffect::keyDisplay: return setting::presentationEffectKeyDisplay;
    }
    return setting::presentationEffectCursor;
}

} // namespace

PresentationScope PresentationPreferences::scope(const AppSettings& settings)
{
    return settings.presentationScope == rawName(PresentationScope::allScreens)
               ? PresentationScope::allScreens
               : PresentationScope::currentScreen;
}

void PresentationPreferences::setScope(SettingsService& settings, PresentationScope scope)
{
    settings.set(setting::presentationScope, rawName(scope));
}

bool PresentationPreferences::magnifierEnabled(const AppSettings& settings)
{
    return settings.presentationMagnifier;
}

void PresentationPreferences::setMagnifierEnabled(SettingsService& settings, bool enabled)
{
    settings.set(setting::presentationMagnifier, enabled);
}

double PresentationPreferences::magnifierZoom(const AppSettings& settings)
{
    return clampedOr(settings.presentationMagnifierZoom, kDefaultMagnifierZoom, kMinMagnifierZoom,
                     kMaxMagnifierZoom);
}

void PresentationPreferences::setMagnifierZoom(SettingsService& settings, double zoom)
{
    settings.set(setting::presentationMagnifierZoom,
                 clampedOr(zoom, kDefaultMagnifierZoom, kMinMagnifierZoom, kMaxMagnifierZoom));
}

double PresentationPreferences::spotlightRadius(const AppSettings& settings)
{
    return clampedOr(settings.presentationSpotlightRadius, kDefaultSpotlightRadius, kMinSpotlightRadius,
                     kMaxSpotlightRadius);
}

void PresentationPreferences::setSpotlightRadius(SettingsService& settings, double radius)
{
    settings.set(setting::presentationSpotlightRadius,
                 clampedOr(radius, kDefaultSpotlightRadius, kMinSpotlightRadius, kMaxSpotlightRadius));
}

bool PresentationPreferences::startsAnnotating(const AppSettings& settings)
{
    return settings.presentationStartsAnnotating;
}

void PresentationPreferences::setStartsAnnotating(SettingsService& settings, bool startsAnnotating)
{
    settings.set(setting::presentationStartsAnnotating, startsAnnotating);
}

LiveAnnotationBackdrop PresentationPreferences::backdrop(const AppSettings& settings)
{
    if (!settings.presentationBackdrop) return LiveAnnotationBackdrop::none;
    return fromRaw<LiveAnnotationBackdrop>(*settings.presentationBackdrop)
        .value_or(LiveAnnotationBackdrop::none);
}

void PresentationPreferences::setBackdrop(SettingsService& settings, LiveAnnotationBackdrop backdrop)
{
    settings.set(setting::presentationBackdrop, rawName(backdrop));
}

LiveAnnotationTool PresentationPreferences::lastTool(const AppSettings& settings)
{
    if (!settings.presentationLastTool) return LiveAnnotationTool::pen;
    for (const LiveAnnotationTool tool : LiveTools::presentationTools) {
        if (rawName(tool) != *settings.presentationLastTool) continue;
        return tool == LiveAnnotationTool::eraser ? LiveAnnotationTool::pen : tool;
    }
    return LiveAnnotationTool::pen;
}

void PresentationPreferences::setLastTool(SettingsService& settings, LiveAnnotationTool tool)
{
    settings.set(setting::presentationLastTool, rawName(tool));
}

annotation::RGBAColor PresentationPreferences::lastColor(const AppSettings& settings)
{
    const auto& palette = LiveAnnotationToolbarModel::palette;
    const std::int64_t index = settings.presentationLastColor;
    if (index < 0 || index >= static_cast<std::int64_t>(palette.size())) return annotation::colors::red;
    return palette[static_cast<std::size_t>(index)];
}

void PresentationPreferences::setLastColor(SettingsService& settings, const annotation::RGBAColor& color)
{
    const auto& palette = LiveAnnotationToolbarModel::palette;
    const auto found = std::ranges::find(palette, color);
    if (found == palette.end()) return;
    settings.set(setting::presentationLastColor, static_cast<std::int64_t>(found - palette.begin()));
}

RecordingEffectColor PresentationPreferences::effectColor(const AppSettings& settings)
{
    if (!settings.presentationEffectColor) return RecordingEffectColor::yellow;
    return fromRaw<RecordingEffectColor>(*settings.presentationEffectColor)
        .value_or(RecordingEffectColor::yellow);
}

void PresentationPreferences::setEffectColor(SettingsService& settings, RecordingEffectColor color)
{
    settings.set(setting::presentationEffectColor, rawName(color));
}

bool PresentationPreferences::effect(const AppSettings& settings, PresentationEffect effect,
                                     const BuildTarget& target)
{
    const std::vector<PresentationEffect> offered = PresentationEffects::offered(target);
    if (std::ranges::find(offered, effect) == offered.end()) return false;
    return settings.*effectMember(effect);
}

void PresentationPreferences::setEffect(SettingsService& settings, PresentationEffect effect, bool on)
{
    settings.set(effectSetting(effect), on);
}

std::int64_t PresentationPreferences::inkLifetime(const AppSettings& settings)
{
    return isInkLifetimeChoice(settings.presentationInkLifetime) ? settings.presentationInkLifetime : 0;
}

void PresentationPreferences::setInkLifetime(SettingsService& settings, std::int64_t seconds)
{
    settings.set(setting::presentationInkLifetime, isInkLifetimeChoice(seconds) ? seconds : 0);
}

std::optional<QPointF> PresentationPreferences::toolbarRelativeOrigin(const AppSettings& settings)
{
    if (!settings.presentationToolbarRelX || !settings.presentationToolbarRelY) return std::nullopt;
    return QPointF(unitLimited(*settings.presentationToolbarRelX),
                   unitLimited(*settings.presentationToolbarRelY));
}

void PresentationPreferences::setToolbarRelativeOrigin(SettingsService& settings, QPointF origin)
{
    settings.update(SettingsGroup::screenCapture, [origin](AppSettings& record) {
        record.presentationToolbarRelX = unitLimited(origin.x());
        record.presentationToolbarRelY = unitLimited(origin.y());
    });
}

std::optional<PresentationDockPlacement> PresentationPreferences::toolbarDock(const AppSettings& settings)
{
    if (!settings.presentationToolbarDock) return std::nullopt;
    const auto edge = fromRaw<PresentationToolbarDock>(*settings.presentationToolbarDock);
    if (!edge) return std::nullopt;
    return PresentationDockPlacement{*edge, unitLimited(settings.presentationToolbarDockAlong.value_or(0))};
}

void PresentationPreferences::setToolbarDock(SettingsService& settings,
                                             const std::optional<PresentationDockPlacement>& dock)
{
    settings.update(SettingsGroup::screenCapture, [&dock](AppSettings& record) {
        if (dock) {
            record.presentationToolbarDock = rawName(dock->edge);
            record.presentationToolbarDockAlong = unitLimited(dock->along);
        } else {
            record.presentationToolbarDock.reset();
            record.presentationToolbarDockAlong.reset();
        }
    });
}

} // namespace tulvo
