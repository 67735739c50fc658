#pragma once

// What the annotation editors remember between sessions: the style memory and the recent colours,
// each in the encoded form the editor reads and writes (JSON). Kept under "annotationStyleDefaults"
// (data) and "annotationRecentColors" (data, or a text an older version wrote); a save leaves each key
// as it is stored until its value changes.

#include "settings/SettingsRecord.h"

#include <QByteArray>

#include <optional>
#include <span>

namespace tulvo {

struct AnnotationEditorSettings {
    // None: nothing remembered yet.
    std::optional<QByteArray> styleDefaults;
    std::optional<QByteArray> recentColors;

    bool operator==(const AnnotationEditorSettings&) const = default;
    static std::span<const StoredField<AnnotationEditorSettings>> storedFields();
};

} // namespace tulvo
