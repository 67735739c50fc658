#pragma once

// Whether the desktop currently looks dark. Asked anew on every read, on the main thread.
//
// The desktop's colour-scheme preference decides (the application hands over the reader of the
// desktop's settings service). Without one, or with no preference, the application palette decides:
// a window colour darker than the middle of the lightness scale is dark; without an application
// object the answer is light.

#include "platform/AppearancePreference.h"

#include <QColor>

#include <optional>

namespace tulvo::SystemAppearance {

using PreferenceReader = ColorSchemePreferenceReader;

// Asks `readPreference` (none: no desktop preference) and decides.
bool isDark(const PreferenceReader& readPreference);
// The decision itself: the desktop's preference when it has one, else the window colour of the
// application palette (none without an application object).
bool isDark(std::optional<ColorSchemePreference> preference, std::optional<QColor> windowColor);

} // namespace tulvo::SystemAppearance
