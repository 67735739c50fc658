#include "ocr/OCRSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

namespace {

// Text recognition is no longer optional: a load ignores the stored value.
bool alwaysOn(bool, const bool& fallback)
{
    return fallback;
}

} // namespace

std::span<const StoredField<OCRSettings>> OCRSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<OCRSettings>> fields{
        field<Flag, registered>(&OCRSettings::enabled, "ocrEnabled", {.onLoad = alwaysOn}),
        kept<OptionalTextList>(&OCRSettings::recognitionLanguages, "ocrRecognitionLanguages"),
    };
    return fields;
}

} // namespace tulvo
