#pragma once

// The desktop's colour-scheme preference, as its settings service states it.

#include <functional>
#include <optional>

namespace tulvo {

enum class ColorSchemePreference { noPreference, preferDark, preferLight };

// Asks the desktop for its preference; nothing when it has no settings service or it did not answer
// in time. Called on the main thread.
using ColorSchemePreferenceReader = std::function<std::optional<ColorSchemePreference>()>;

} // namespace tulvo
