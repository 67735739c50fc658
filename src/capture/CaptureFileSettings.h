#pragma once

// Where captures are saved and whether moving one to the trash asks first. Kept under
// "capture.saveFolderBookmark" (data), "capture.saveFolder" (the plain path an older version kept) and
// "capture.delete.skipConfirmation"; a save leaves each key as it is stored until its value changes.

#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

namespace tulvo {

struct CaptureFileSettings {
    // The chosen capture save folder as bookmark data; none: the default folder.
    std::optional<QByteArray> saveFolderBookmark;
    // The plain path of the save folder an older version kept, turned into a bookmark on first use.
    std::optional<QString> saveFolderLegacyPath;
    // Moving a capture file to the trash no longer asks first.
    bool deleteSkipsConfirmation = false;

    bool operator==(const CaptureFileSettings&) const = default;
    static std::span<const StoredField<CaptureFileSettings>> storedFields();
};

} // namespace tulvo
