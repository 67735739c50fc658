#pragma once

// A finished screen-recording movie turned into an animated GIF or APNG that plays forever: frames
// thinned to the asked frame rate by the movie's own timestamps, scaled down to a maximum width,
// mapped onto one median-cut palette with dithering (GIF), converted several at a time and written in
// order. The pure rules are here; the export itself reads the movie with FFmpeg
// (GIFExporterFFmpeg.cpp, a module of its own in the application: GIFExportModule.h).

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo::GIFExporter {

enum class Container { gif, apng };

enum class ExportError { unreadableMovie, encodeFailed };

// The fixed English text of an export error.
QString description(ExportError error);

// What an export failed with: one of its own errors, or the movie reader's error as FFmpeg words it.
struct Failure {
    std::optional<ExportError> error;
    // The reader's text when `error` is absent.
    QString readerError;

    QString description() const;
    bool operator==(const Failure&) const = default;
};

struct Settings {
    int64_t fps = 10;
    // Narrower movies are not enlarged.
    double maxWidthPixels = 1000;
    // One global median-cut palette with dithering; GIF only. Without it every GIF frame gets a
    // median-cut palette of its own.
    bool highQualityPalette = true;
    Container container = Container::gif;

    bool operator==(const Settings&) const = default;
};

// Called after each written frame with (frames written) ÷ (frames selected), on the exporting thread.
using Progress = std::function<void(double)>;

// The positions of `times` (ascending, seconds) kept at `fps` frames per second: the first, then each
// one at least 1/fps − 1 ms after the previously kept one.
std::vector<std::size_t> keptIndices(const std::vector<double>& times, int64_t fps);

// The display time of each kept frame: the gap to the next one, `fallback` for the last, each clamped
// to 0.02 … 10 seconds.
std::vector<double> frameDelays(const std::vector<double>& keptTimes, double fallback);

// The positions among `count` kept frames that the global palette is sampled from: up to five,
// spread evenly, first and last included.
std::vector<std::size_t> paletteSamplePositions(std::size_t count);

// The output size of a `width` × `height` frame at `maxWidth`: scaled down only, halves rounded away
// from zero, each side at least 1.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};
Size scaledSize(int width, int height, double maxWidth);

// How many frames are converted at a time: max(2, cores − 1).
int inFlightLimit();

// Writes `movie` as an animated image at `destination`, replacing a file there only once the new
// one is complete (it is written under a temporary name in the same folder and renamed; on failure
// the partial file is deleted and an older file stays as it was). Blocks until done: call it off the
// GUI thread.
std::expected<void, Failure> exportMovie(const QString& movie, const QString& destination,
                                         const Settings& settings, const Progress& progress = {});

} // namespace tulvo::GIFExporter
