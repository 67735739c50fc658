#pragma once

// The two preferences every new pin reads: its default opacity ("pin.defaultOpacityPercent", 20 to
// 100, 100 when unset or not an integer) and whether it draws a drop shadow ("pin.showsShadow",
// true when unset or not a Boolean). They are fields of the settings record, group `pins`; the
// record keeps them within range when it loads and saves them.
//
// GUI thread (the settings service's).

#include <cstdint>

namespace tulvo {

struct AppSettings;
class SettingsService;

namespace PinnedStickerPreferences {

inline constexpr char kOpacityPercentKey[] = "pin.defaultOpacityPercent";
inline constexpr char kShadowKey[] = "pin.showsShadow";

std::int64_t defaultOpacityPercent(const AppSettings& settings);
// Stores the percentage limited to 20 ... 100.
void setDefaultOpacityPercent(SettingsService& settings, std::int64_t percent);
// The percentage / 100 (0.2 ... 1).
double defaultOpacity(const AppSettings& settings);
bool showsShadow(const AppSettings& settings);
void setShowsShadow(SettingsService& settings, bool showsShadow);

} // namespace PinnedStickerPreferences

} // namespace tulvo
