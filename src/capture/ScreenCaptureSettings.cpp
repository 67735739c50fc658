#include "capture/ScreenCaptureSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<ScreenCaptureSettings>> ScreenCaptureSettings::storedFields()
{
    using namespace stored_field;
    using R = ScreenCaptureSettings;
    static const std::vector<StoredField<R>> fields{
        field<ExactInteger>(&R::screenshotDelaySeconds, "screenshotDelaySeconds"),
        field<ExactFlag>(&R::cardEnabled, "captureCardEnabled"),
        field<Choice>(&R::cardCorner, "captureCardCorner"),
        field<ExactInteger>(&R::cardDismissSeconds, "captureCardDismissSeconds"),
        field<ExactInteger>(&R::libraryLimit, "captureLibraryLimit"),
        field<Flag, registered>(&R::elementSnap, "screenshotElementSnap"),
        field<Flag>(&R::dropShadow, "screenshotDropShadow"),
    };
    return fields;
}

} // namespace tulvo
