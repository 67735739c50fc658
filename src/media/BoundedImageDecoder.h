#pragma once

// The one way the program decodes image bytes that come from outside (copies, files, link icons,
// its own caches): every decode is bounded in pixels, memory, frames and time before it starts.
//
// A still decode reads the size from the header first. An image without one, or whose header claims
// more than maxSourcePixels, is refused unread. The output is at most maxPixel on its longer side
// (JPEG decodes straight at that size; the other formats decode whole and are scaled afterwards),
// and the whole decode may allocate at most allocationLimitMB: a picture whose decode buffer would
// be larger is refused before a pixel is allocated (Qt's reader enforces the same limit itself).
//
// An animation decode plays the reader forward frame by frame, each frame scaled to maxPixel, and
// stops at the first limit it meets: maxFrames, maxFramesBytes of kept frames, or maxSeconds of
// decoding by the given clock. What was decoded by then is the animation (complete says whether it
// was all of it); a first frame that does not come is an error.
//
// Stateless and reentrant: every function may run on any thread, and returns every byte it
// allocated when its result is dropped. Not for the GUI thread: a decode within its limits may
// still take a good part of a second.

#include "core/Clock.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <expected>
#include <vector>

class QIODevice;
class QImageReader;

namespace tulvo {

enum class ImageDecodeError {
    // No bytes, or bytes no image reader takes.
    unreadable,
    // The header gives no size, so the cost of the decode is unknown.
    unknownSize,
    // The header claims more pixels than the limit.
    tooManyPixels,
    // Decoding would allocate more than the limit.
    tooLarge,
    // The reader started but the data are cut or damaged.
    damaged,
};

// A short English description of the error, for logs.
const char* describe(ImageDecodeError error);

struct ImageDecodeLimits {
    // 100 megapixels: larger than any camera's photo. A header claiming more (a 30000 x 30000
    // image) is refused without reading further.
    static constexpr std::int64_t defaultMaxSourcePixels = 100'000'000;
    // 128 MB: a 32-megapixel picture decoded whole. A 7900 x 7900 PNG (250 MB decoded) is refused;
    // a JPEG of any size up to maxSourcePixels decodes at the output size and passes.
    static constexpr int defaultAllocationLimitMB = 128;

    std::int64_t maxSourcePixels = defaultMaxSourcePixels;
    // The longer side of the output; 0: the image's own size.
    int maxPixel = 0;
    int allocationLimitMB = defaultAllocationLimitMB;
    // Turn the picture upright by its orientation tag.
    bool autoTransform = true;
};

struct DecodedImage {
    QImage image;
    // The stored pixel size from the header, before any turn.
    QSize sourceSize;
};

struct AnimationDecodeLimits {
    // 16 megapixels: a 4096 x 4096 canvas. Every frame of a GIF is drawn on the whole canvas.
    static constexpr std::int64_t defaultMaxCanvasPixels = 16'777'216;
    static constexpr int defaultMaxPixel = 640;
    static constexpr int defaultMaxFrames = 240;
    // 96 MB of kept frames: 60 frames at 640 x 640.
    static constexpr std::int64_t defaultMaxFramesBytes = 96LL * 1024 * 1024;
    static constexpr double defaultMaxSeconds = 2.0;

    std::int64_t maxCanvasPixels = defaultMaxCanvasPixels;
    int maxPixel = defaultMaxPixel;
    int maxFrames = defaultMaxFrames;
    std::int64_t maxFramesBytes = defaultMaxFramesBytes;
    double maxSeconds = defaultMaxSeconds;
    int allocationLimitMB = ImageDecodeLimits::defaultAllocationLimitMB;
};

struct AnimationFrame {
    QImage image;
    // How long the frame shows, in milliseconds, as the file says (0 when it says nothing).
    int delayMs = 0;
};

struct DecodedAnimation {
    std::vector<AnimationFrame> frames;
    // The canvas size from the header.
    QSize canvasSize;
    // Every frame of the file was decoded; false when a limit or damage cut it short.
    bool complete = false;
};

namespace BoundedImageDecoder {

// The stored pixel size from the header, without decoding.
std::expected<QSize, ImageDecodeError> headerSize(const QByteArray& data);
std::expected<QSize, ImageDecodeError> headerSize(QIODevice& device);

std::expected<DecodedImage, ImageDecodeError> decode(const QByteArray& data, const ImageDecodeLimits& limits);
// Reads from the device's current position; the device must stay open for the call.
std::expected<DecodedImage, ImageDecodeError> decode(QIODevice& device, const ImageDecodeLimits& limits);
// The reader's current image (a file of several images, stepped with jumpToImage). The reader's
// allocation limit, scaled size and orientation handling are set from the limits.
std::expected<DecodedImage, ImageDecodeError> decode(QImageReader& reader, const ImageDecodeLimits& limits);

// Whether the data hold at least two frames, read from the frames' headers (nothing is decoded).
bool hasSeveralFrames(const QByteArray& data);

// `clock` times the decode (its uptime); it must outlive the call.
std::expected<DecodedAnimation, ImageDecodeError>
decodeAnimation(const QByteArray& data, const AnimationDecodeLimits& limits, const Clock& clock);

} // namespace BoundedImageDecoder

} // namespace tulvo
