#pragma once

// Text expansion: whether snippet abbreviations expand as the user types, the prefix typed before an
// abbreviation, whether abbreviations match case, and how long a plain text may be to be typed
// rather than pasted.

#include "settings/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <span>

namespace tulvo {

struct TextExpansionSettings {
    // Snippet abbreviations expand as the user types.
    bool enabled = true;
    // Typed before an abbreviation; never empty after a load or save.
    QString prefix = QStringLiteral(";");
    bool caseSensitive = false;
    // Plain text up to this many characters is typed; longer or richer content is pasted. Fixed: a
    // load gives and a save writes the default.
    std::int64_t directTextLimit = 512;

    bool operator==(const TextExpansionSettings&) const = default;
    static std::span<const StoredField<TextExpansionSettings>> storedFields();
};

} // namespace tulvo
