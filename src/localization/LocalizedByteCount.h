#pragma once

// Byte counts in the interface language: sizes of a kilobyte and more as ByteCount writes them
// (their units are symbols, "kB", "MB", alike in every language), and smaller counts as the table's
// text of bytes in the plural form the number takes ("1 byte", "11 bytes", "11 Byte").

#include "localization/Localizer.h"

#include <QString>

#include <cstdint>

namespace tulvo {

QString localizedByteCount(const Localizer& texts, std::int64_t bytes);
// The same; without texts, as ByteCount writes it.
QString localizedByteCount(const Localizer* texts, std::int64_t bytes);

} // namespace tulvo
