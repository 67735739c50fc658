#include "capture/CaptureFileSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<CaptureFileSettings>> CaptureFileSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<CaptureFileSettings>> fields{
        kept<OptionalData>(&CaptureFileSettings::saveFolderBookmark, "capture.saveFolderBookmark"),
        kept<OptionalText>(&CaptureFileSettings::saveFolderLegacyPath, "capture.saveFolder"),
        kept<Flag>(&CaptureFileSettings::deleteSkipsConfirmation, "capture.delete.skipConfirmation"),
    };
    return fields;
}

} // namespace tulvo
