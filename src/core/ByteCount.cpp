#include "core/ByteCount.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace tulvo {

namespace byte_count_detail {

constexpr double kUnitStep = 1000.0;
// Decimals shown for bytes, kilobytes, megabytes; every larger unit shows the last.
constexpr int kDecimalsByUnit[] = {0, 0, 1, 2};

int decimalsFor(int unit)
{
    constexpr int last = int(std::size(kDecimalsByUnit)) - 1;
    return kDecimalsByUnit[std::min(unit, last)];
}

// The unit the locale formatter picks for this magnitude: 0 bytes, 1 kilobytes, ...
int unitFor(double magnitude)
{
    return magnitude < kUnitStep ? 0 : int(std::log10(magnitude) / 3);
}

} // namespace byte_count_detail

QString ByteCount::format(std::int64_t bytes)
{
    using namespace byte_count_detail;
    // The formatter takes the magnitude of its argument; the smallest value has none.
    if (bytes == std::numeric_limits<std::int64_t>::min()) bytes = -std::numeric_limits<std::int64_t>::max();

    const double magnitude = std::abs(double(bytes));
    const int unit = unitFor(magnitude);
    int decimals = decimalsFor(unit);
    // 999,999 bytes would read "1,000 kB": show a count that rounds up to the next unit in it.
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(magnitude / std::pow(kUnitStep, unit) * scale) / scale;
    if (unit > 0 && shown >= kUnitStep) {
        const double next = std::pow(kUnitStep, unit + 1);
        if (next < double(std::numeric_limits<std::int64_t>::max())) {
            bytes = bytes < 0 ? -std::int64_t(next) : std::int64_t(next);
            decimals = decimalsFor(unit + 1);
        }
    }
    return QLocale().formattedDataSize(bytes, decimals, QLocale::DataSizeSIFormat);
}

} // namespace tulvo
