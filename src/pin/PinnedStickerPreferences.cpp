#include "pin/PinnedStickerPreferences.h"

#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
#include "settings/SettingsService.h"

namespace tulvo {

std::int64_t PinnedStickerPreferences::defaultOpacityPercent(const AppSettings& settings)
{
    return settings.pinDefaultOpacityPercent;
}

void PinnedStickerPreferences::setDefaultOpacityPercent(SettingsService& settings, std::int64_t percent)
{
    settings.set(setting::pinDefaultOpacityPercent, AppSettings::clampedPinOpacityPercent(percent));
}

double PinnedStickerPreferences::defaultOpacity(const AppSettings& settings)
{
    return static_cast<double>(defaultOpacityPercent(settings)) / 100.0;
}

bool PinnedStickerPreferences::showsShadow(const AppSettings& settings)
{
    return settings.pinShowsShadow;
}

void PinnedStickerPreferences::setShowsShadow(SettingsService& settings, bool showsShadow)
{
    settings.set(setting::pinShowsShadow, showsShadow);
}

} // namespace tulvo
