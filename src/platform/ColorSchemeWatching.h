#pragma once

// Follows the desktop's colour-scheme preference (dark, light or none): what it is now, and when it
// changes. Main thread; the change callback runs on the main thread, never after stop() or
// destruction.

#include "platform/AppearancePreference.h"

#include <functional>
#include <optional>

namespace tulvo {

class ColorSchemeWatching {
public:
    virtual ~ColorSchemeWatching() = default;

    // Reads the preference now and starts following it: `onChange` runs after every change of
    // preference(). Starting again reads again and replaces the callback.
    virtual void start(std::function<void()> onChange) = 0;
    virtual void stop() = 0;
    // The preference as last read or told; none when the desktop has no settings service, it did not
    // answer, or before start().
    virtual std::optional<ColorSchemePreference> preference() const = 0;

protected:
    ColorSchemeWatching() = default;
    ColorSchemeWatching(const ColorSchemeWatching&) = default;
    ColorSchemeWatching& operator=(const ColorSchemeWatching&) = default;
};

} // namespace tulvo
