#include "settings/SystemAppearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace tulvo::system_appearance_detail {

// Lightness below the middle of the 0-255 scale is dark.
constexpr int kDarkLightnessLimit = 128;

} // namespace tulvo::system_appearance_detail

namespace tulvo::SystemAppearance {

bool isDark(std::optional<ColorSchemePreference> preference, std::optional<QColor> windowColor)
{
    if (preference == ColorSchemePreference::preferDark) return true;
    if (preference == ColorSchemePreference::preferLight) return false;
    if (!windowColor) return false;
    return windowColor->lightness() < system_appearance_detail::kDarkLightnessLimit;
}

bool isDark(const PreferenceReader& readPreference)
{
    std::optional<QColor> windowColor;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        windowColor = QGuiApplication::palette().color(QPalette::Window);
    return isDark(readPreference ? readPreference() : std::nullopt, windowColor);
}

} // namespace tulvo::SystemAppearance
