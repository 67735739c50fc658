#pragma once

// Byte counts as people read file sizes: decimal units (1 kB = 1,000 bytes) in the user's locale,
// with a digit even for zero ("0 bytes").

#include <QString>

#include <cstdint>

namespace tulvo {

namespace ByteCount {

// Kilobytes without decimals, megabytes with one, larger units with two, as file managers show
// sizes; a count that rounds up to the next unit is shown in it ("1.0 MB", not "1,000 kB").
QString format(std::int64_t bytes);

} // namespace ByteCount

// The same as ByteCount::format.
inline QString formattedByteCount(std::int64_t bytes)
{
    return ByteCount::format(bytes);
}

} // namespace tulvo
