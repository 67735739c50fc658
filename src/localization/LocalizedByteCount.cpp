#include "localization/LocalizedByteCount.h"

#include "core/ByteCount.h"

namespace tulvo {

namespace localized_byte_count_detail {
// Below this many bytes ByteCount writes the count in bytes, with no unit symbol.
constexpr std::int64_t kFirstUnit = 1000;
} // namespace localized_byte_count_detail

QString localizedByteCount(const Localizer& texts, std::int64_t bytes)
{
    using namespace localized_byte_count_detail;
    if (bytes > -kFirstUnit && bytes < kFirstUnit) return texts.text(QStringLiteral("byteCount.bytes"), bytes);
    return ByteCount::format(bytes);
}

QString localizedByteCount(const Localizer* texts, std::int64_t bytes)
{
    return texts ? localizedByteCount(*texts, bytes) : ByteCount::format(bytes);
}

} // namespace tulvo
