#pragma once

// Whether the desktop currently looks dark. Asked anew on every read, on the main thread.
//
// The desktop's colour-scheme preference comes from the freedesktop settings portal
// (org.freedesktop.appearance / color-scheme: 1 prefers dark, 2 prefers light, 0 has no
// preference), asked over the session bus with a short time-out. Without a portal, or with no
// preference, the application palette decides: a window colour darker than the middle of the
// lightness scale is dark; without an application object the answer is light.

#include <QColor>
#include <QVariant>

#include <functional>
#include <optional>

namespace tulvo::SystemAppearance {

enum class ColorSchemePreference { noPreference, preferDark, preferLight };

// The portal's answer; nothing when there is no portal or it did not answer in time.
using PreferenceReader = std::function<std::optional<ColorSchemePreference>()>;

bool isDark();
// The same decision with the portal reader given.
bool isDark(const PreferenceReader& readPreference);
// The decision itself: the portal's preference when it has one, else the window colour of the
// application palette (none without an application object).
bool isDark(std::optional<ColorSchemePreference> preference, std::optional<QColor> windowColor);

// Asks the settings portal on the session bus.
std::optional<ColorSchemePreference> readPortalPreference();
// The preference in a portal reply value (a number, possibly inside one or two variants); nothing for
// anything else.
std::optional<ColorSchemePreference> preferenceFromPortalValue(const QVariant& value);

} // namespace tulvo::SystemAppearance
