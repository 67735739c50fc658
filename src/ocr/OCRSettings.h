#pragma once

// Text recognition's settings: whether image clips are read and the languages they are read in.
// Kept under "ocrEnabled" (a registered Boolean that every load reads as true: recognition is no
// longer optional) and "ocrRecognitionLanguages" (a JSON list of identifiers, written only when it
// changes; a stored value that cannot be read is none and stays stored).

#include "settings/SettingsRecord.h"

#include <QStringList>

#include <optional>
#include <span>

namespace tulvo {

struct OCRSettings {
    // Image clips are read by text recognition; every load gives true.
    bool enabled = true;
    // The languages text recognition reads, as identifiers ("en-US") in the user's order; none:
    // nothing chosen yet (OCRLanguagePreference says what is in force).
    std::optional<QStringList> recognitionLanguages;

    bool operator==(const OCRSettings&) const = default;
    static std::span<const StoredField<OCRSettings>> storedFields();
};

} // namespace tulvo
