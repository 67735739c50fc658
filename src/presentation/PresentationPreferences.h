#pragma once

// Presentation mode's choices as they are used, read from its record (PresentationSettings.h, keys
// beginning "presentation."). Readers take the record and never write; malformed or out-of-range
// stored values read as the default or clamped. Writers go through the settings service and write
// only their own keys.
//
//   key                               read as                                          missing
//   presentation.scope                "allScreens" → allScreens, other text → current  currentScreen
//   presentation.magnifier            Boolean                                          false
//   presentation.magnifierZoom        number clamped to 1.5 ... 6                      2.5
//   presentation.spotlightRadius      number clamped to 60 ... 400                     150
//   presentation.startsAnnotating     Boolean                                          true
//   presentation.backdrop             backdrop name, other text → none                 none
//   presentation.lastTool             presentation tool name (eraser → pen)            pen
//   presentation.lastColor            index into the live palette, else red            red
//   presentation.effects.color        effect colour name, other text → yellow          yellow
//   presentation.effects.<effect>     Boolean, false for an effect not offered         false
//   presentation.inkLifetime          0, 5, 10, 30 or 60 seconds, anything else 0      0
//   presentation.toolbar.relX / relY  each limited to 0 ... 1; a point only with both  none
//   presentation.toolbar.dock         dock edge name, other text → none                none
//   presentation.toolbar.dockAlong    limited to 0 ... 1                               0
//
// Main thread (the settings service's).

#include "annotation/RGBAColor.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveTools.h"
#include "presentation/PresentationEffect.h"
#include "presentation/PresentationScope.h"
#include "presentation/PresentationToolbarDock.h"
#include "presentation/RecordingEffectColor.h"
#include "product/BuildTarget.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>

namespace tulvo {

struct PresentationSettings;
class SettingsService;

namespace PresentationPreferences {

inline constexpr double kDefaultSpotlightRadius = 150;
inline constexpr double kMinSpotlightRadius = 60;
inline constexpr double kMaxSpotlightRadius = 400;
inline constexpr double kDefaultMagnifierZoom = 2.5;
inline constexpr double kMinMagnifierZoom = 1.5;
inline constexpr double kMaxMagnifierZoom = 6;
// Seconds ink stays on the screen before it fades; 0 keeps it until it is cleared.
inline constexpr std::array<std::int64_t, 5> kInkLifetimeChoices{0, 5, 10, 30, 60};

PresentationScope scope(const PresentationSettings& settings);
void setScope(SettingsService& settings, PresentationScope scope);

bool magnifierEnabled(const PresentationSettings& settings);
void setMagnifierEnabled(SettingsService& settings, bool enabled);

double magnifierZoom(const PresentationSettings& settings);
// Stores the zoom clamped to 1.5 ... 6.
void setMagnifierZoom(SettingsService& settings, double zoom);

double spotlightRadius(const PresentationSettings& settings);
// Stores the radius clamped to 60 ... 400.
void setSpotlightRadius(SettingsService& settings, double radius);

bool startsAnnotating(const PresentationSettings& settings);
void setStartsAnnotating(SettingsService& settings, bool startsAnnotating);

LiveAnnotationBackdrop backdrop(const PresentationSettings& settings);
void setBackdrop(SettingsService& settings, LiveAnnotationBackdrop backdrop);

// Never the eraser: presentation mode does not start erasing.
annotation::AnnotationTool lastTool(const PresentationSettings& settings);
void setLastTool(SettingsService& settings, annotation::AnnotationTool tool);

annotation::RGBAColor lastColor(const PresentationSettings& settings);
// Stores the colour's palette index; a colour outside the palette stores nothing.
void setLastColor(SettingsService& settings, const annotation::RGBAColor& color);

RecordingEffectColor effectColor(const PresentationSettings& settings);
void setEffectColor(SettingsService& settings, RecordingEffectColor color);

bool effect(const PresentationSettings& settings, PresentationEffect effect,
            const BuildTarget& target = BuildTarget::current());
// Stores the switch whether or not the effect is offered.
void setEffect(SettingsService& settings, PresentationEffect effect, bool on);

std::int64_t inkLifetime(const PresentationSettings& settings);
// Stores the seconds when they are one of the choices, else 0.
void setInkLifetime(SettingsService& settings, std::int64_t seconds);

// The toolbar's floating position as fractions of the free room on its screen.
std::optional<QPointF> toolbarRelativeOrigin(const PresentationSettings& settings);
// Stores both fractions limited to 0 ... 1.
void setToolbarRelativeOrigin(SettingsService& settings, QPointF origin);

std::optional<PresentationDockPlacement> toolbarDock(const PresentationSettings& settings);
// Stores the edge and the position along it limited to 0 ... 1; none removes both keys. The
// floating position stays as it was.
void setToolbarDock(SettingsService& settings, const std::optional<PresentationDockPlacement>& dock);

} // namespace PresentationPreferences

} // namespace tulvo
