#include "gifexport/GIFExporter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tulvo::GIFExporter {

namespace {

// A kept frame may come this much earlier than a whole step after the one before it.
constexpr double stepSlackSeconds = 0.001;
constexpr double minDelaySeconds = 0.02;
constexpr double maxDelaySeconds = 10;
constexpr std::size_t maxPaletteFrames = 5;

} // namespace

QString description(ExportError error)
{
    switch (error) {
    case ExportError::unreadableMovie: return QStringLiteral("Could not read the recorded movie");
    case ExportError::encodeFailed: return QStringLiteral("GIF encoding failed");
    }
    return {};
}

QString Failure::description() const
{
    return error ? GIFExporter::description(*error) : readerError;
}

std::vector<std::size_t> keptIndices(const std::vector<double>& times, int64_t fps)
{
    std::vector<std::size_t> kept;
    if (times.empty()) return kept;
    const double step = 1.0 / static_cast<double>(fps);
    double threshold = times.front() - stepSlackSeconds;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // A time that is not a number is never at least the threshold.
        if (times[i] >= threshold) {
            kept.push_back(i);
            threshold = (times[i] + step) - stepSlackSeconds;
        }
    }
    return kept;
}

std::vector<double> frameDelays(const std::vector<double>& keptTimes, double fallback)
{
    std::vector<double> delays;
    delays.reserve(keptTimes.size());
    for (std::size_t i = 0; i < keptTimes.size(); ++i) {
        const double raw = i + 1 < keptTimes.size() ? keptTimes[i + 1] - keptTimes[i] : fallback;
        delays.push_back(std::min(std::max(raw, minDelaySeconds), maxDelaySeconds));
    }
    return delays;
}

std::vector<std::size_t> paletteSamplePositions(std::size_t count)
{
    std::vector<std::size_t> positions;
    const std::size_t samples = std::min(count, maxPaletteFrames);
    if (samples == 0) return positions;
    const std::size_t divisor = samples > 1 ? samples - 1 : 1;
    for (std::size_t i = 0; i < samples; ++i)
        positions.push_back((count - 1) * i / divisor);
    return positions;
}

Size scaledSize(int width, int height, double maxWidth)
{
    if (width <= 0 || height <= 0) return {};
    const double scale = std::min(1.0, maxWidth / static_cast<double>(width));
    const auto side = [scale](int length) {
        return std::max(1, static_cast<int>(std::round(static_cast<double>(length) * scale)));
    };
    return {side(width), side(height)};
}

int inFlightLimit()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(2, cores - 1);
}

} // namespace tulvo::GIFExporter
