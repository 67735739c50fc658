#pragma once

// A separable Gaussian blur of whole images, shared by the blur regions and every drawn shadow.
//
// Small deviations are filtered with a sampled Gaussian kernel; from a deviation of
// kBoxPassesFromSigma on, three box passes of matched widths stand in for it (their combined kernel
// is within a few percent of the Gaussian and their cost does not grow with the radius), so a large
// blur of a full screenshot stays cheap.
//
// Every pixel comes out the same whether the whole image or only a part around it is filtered: the
// kernel sums each pixel on its own in one order, and box passes sum whole numbers exactly.
//
// The image is filtered as premultiplied colour (or as bare alpha), so transparent pixels carry no
// colour into their neighbours.

#include <cstdint>
#include <optional>
#include <utility>

class QImage;
class QRect;

namespace tulvo::annotation {

// What lies beyond the image's edges while it is blurred.
enum class BlurEdges {
    // The edge pixels repeated outward without end: a flat image stays flat and its border does not
    // darken or fade.
    Clamp,
    // Transparent: the blur fades out across the border (a shadow's own margin).
    Transparent,
};

// From this deviation on, the blur runs as three box passes instead of a sampled kernel.
inline constexpr double kBoxPassesFromSigma = 4.0;

// `image` blurred with standard deviation `sigma` (pixels), in Format_ARGB32_Premultiplied, or
// Format_Alpha8 when `image` is Alpha8 (only the alpha is filtered then). A sigma that is not positive
// (or not a number) gives an unblurred copy in that format. A null image, or one whose copy cannot be
// allocated, gives a null image.
QImage gaussianBlurred(const QImage& image, double sigma, BlurEdges edges);

// How many pixels beyond itself a pixel reaches under a blur of `sigma` (0 for none): farther from
// anything drawn, a blurred pixel stays empty.
int gaussianReach(double sigma);

// Blurs only the pixels of `area` (clipped to the image): writes into `target` exactly what
// gaussianBlurred(source, sigma, edges) holds there, reading `source` as far around the area as the
// blur reaches, and leaves the rest of `target` alone. `source` is Format_ARGB32_Premultiplied or
// Format_Alpha8 and `target` has its size and format; false (nothing written) otherwise.
bool gaussianBlurArea(const QImage& source, QImage& target, const QRect& area, double sigma, BlurEdges edges);

// Where a line of coverage (`count` bytes) holds anything: its first and last bytes that are not
// zero, or nullopt when all are.
std::optional<std::pair<int, int>> coveredSpan(const std::uint8_t* line, int count);

} // namespace tulvo::annotation
