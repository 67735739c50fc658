#include "media/BoundedImageDecoder.h"

#include "media/ThumbnailEncoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tulvo {

const char* describe(ImageDecodeError error)
{
    switch (error) {
    case ImageDecodeError::unreadable: return "not an image";
    case ImageDecodeError::unknownSize: return "no size in the image's header";
    case ImageDecodeError::tooManyPixels: return "more pixels than the limit";
    case ImageDecodeError::tooLarge: return "decoding needs more memory than the limit";
    case ImageDecodeError::damaged: return "damaged image data";
    }
    return "unknown";
}

namespace bounded_image_decoder_detail {

constexpr std::int64_t kBytesPerPixel = 4;

std::int64_t pixelCount(QSize size)
{
    return std::int64_t(size.width()) * size.height();
}

std::int64_t limitBytes(int megabytes)
{
    return std::int64_t(std::max(megabytes, 0)) * 1024 * 1024;
}

// Whether a PNG's header names 8-bit RGB or RGBA rows without interlacing: the kind Qt's reader
// scales row by row while it reads, never holding the whole picture.
bool isStreamedPNG(QIODevice* device)
{
    if (!device) return false;
    // Signature (8), IHDR length and type (8), width and height (8), depth, colour type,
    // compression, filter, interlace.
    const QByteArray header = device->peek(29);
    if (header.size() < 29 || !header.startsWith("\x89PNG\r\n\x1a\n") || header.mid(12, 4) != "IHDR")
        return false;
    const int depth = static_cast<unsigned char>(header[24]);
    const int colourType = static_cast<unsigned char>(header[25]);
    const int interlace = static_cast<unsigned char>(header[28]);
    return depth == 8 && (colourType == 2 || colourType == 6) && interlace == 0;
}

// The canvas a GIF's header declares, on which every frame is drawn; Qt's reader may report a
// frame's size instead when the canvas is absurd. Empty for anything else.
QSize declaredGIFCanvas(QIODevice* device)
{
    if (!device) return {};
    const QByteArray header = device->peek(10);
    if (header.size() < 10 || !header.startsWith("GIF8")) return {};
    const auto le16 = [&](int at) {
        return static_cast<unsigned char>(header[at]) | static_cast<unsigned char>(header[at + 1]) << 8;
    };
    return QSize(le16(6), le16(8));
}

// The larger of what the reader reports and what a GIF's header declares.
QSize costlierSize(QSize reported, QSize declared)
{
    if (declared.isEmpty()) return reported;
    return reported.expandedTo(declared);
}

// JPEG, and PNG of the common kind, decode straight at a smaller size; every other reader decodes
// the whole picture first and Qt scales it afterwards.
bool decodesAtScaledSize(const QByteArray& format, bool streamedPNG)
{
    if (format == "jpeg" || format == "jpg") return true;
    return format == "png" && streamedPNG;
}

void prepare(QImageReader& reader, int allocationLimitMB)
{
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(std::max(allocationLimitMB, 0));
}

std::expected<QSize, ImageDecodeError> readableSize(QImageReader& reader)
{
    if (!reader.canRead()) return std::unexpected(ImageDecodeError::unreadable);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::unexpected(ImageDecodeError::unknownSize);
    return size;
}

// The decoded picture in full colour, at most maxPixel on its longer side. A palette picture
// (one-bit, eight-bit) is given out in full colour: scaled later by anyone, a palette format has no
// room for the blended colours and comes out dithered to black and white.
QImage fitted(QImage image, int maxPixel)
{
    if (!image.colorTable().isEmpty())
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    if (maxPixel > 0 && (image.width() > maxPixel || image.height() > maxPixel))
        return image.scaled(thumbnail_detail::fittedSize(image.size(), maxPixel), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    return image;
}

std::expected<DecodedImage, ImageDecodeError> decodeWith(QImageReader& reader,
                                                         const ImageDecodeLimits& limits)
{
    // Peeked before the reader takes the header in.
    const bool streamedPNG = isStreamedPNG(reader.device());
    const QSize gifCanvas = declaredGIFCanvas(reader.device());
    prepare(reader, limits.allocationLimitMB);
    reader.setAutoTransform(limits.autoTransform);
    const std::expected<QSize, ImageDecodeError> stored = readableSize(reader);
    if (!stored) return std::unexpected(stored.error());
    if (pixelCount(costlierSize(*stored, gifCanvas)) > limits.maxSourcePixels)
        return std::unexpected(ImageDecodeError::tooManyPixels);

    const QSize target =
        limits.maxPixel > 0 ? thumbnail_detail::fittedSize(*stored, limits.maxPixel) : *stored;
    const QSize decoded = decodesAtScaledSize(reader.format(), streamedPNG) ? target : *stored;
    if (pixelCount(decoded) * kBytesPerPixel > limitBytes(limits.allocationLimitMB))
        return std::unexpected(ImageDecodeError::tooLarge);
    // Set every time: a reader stepped through several images keeps what the last one needed. Only
    // a reader that decodes at the smaller size is asked to: the others would scale the whole
    // picture afterwards anyway, in its palette if it has one (see fitted).
    reader.setScaledSize(decoded != *stored ? target : QSize());

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // Qt's own allocation check is the last word on formats whose buffers differ from ours.
        if (reader.error() == QImageReader::InvalidDataError &&
            pixelCount(*stored) * kBytesPerPixel > limitBytes(limits.allocationLimitMB))
            return std::unexpected(ImageDecodeError::tooLarge);
        return std::unexpected(ImageDecodeError::damaged);
    }
    return DecodedImage{fitted(std::move(image), limits.maxPixel), *stored};
}

} // namespace bounded_image_decoder_detail

namespace BoundedImageDecoder {

namespace detail = bounded_image_decoder_detail;

std::expected<QSize, ImageDecodeError> headerSize(QIODevice& device)
{
    QImageReader reader(&device);
    detail::prepare(reader, ImageDecodeLimits::defaultAllocationLimitMB);
    reader.setAutoTransform(false);
    return detail::readableSize(reader);
}

std::expected<QSize, ImageDecodeError> headerSize(const QByteArray& data)
{
    if (data.isEmpty()) return std::unexpected(ImageDecodeError::unreadable);
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::unexpected(ImageDecodeError::unreadable);
    return headerSize(buffer);
}

std::expected<DecodedImage, ImageDecodeError> decode(QImageReader& reader, const ImageDecodeLimits& limits)
{
    return detail::decodeWith(reader, limits);
}

std::expected<DecodedImage, ImageDecodeError> decode(QIODevice& device, const ImageDecodeLimits& limits)
{
    QImageReader reader(&device);
    return detail::decodeWith(reader, limits);
}

std::expected<DecodedImage, ImageDecodeError> decode(const QByteArray& data, const ImageDecodeLimits& limits)
{
    if (data.isEmpty()) return std::unexpected(ImageDecodeError::unreadable);
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::unexpected(ImageDecodeError::unreadable);
    return decode(buffer, limits);
}

bool hasSeveralFrames(const QByteArray& data)
{
    if (data.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    detail::prepare(reader, ImageDecodeLimits::defaultAllocationLimitMB);
    return reader.imageCount() >= 2;
}

std::expected<DecodedAnimation, ImageDecodeError>
decodeAnimation(const QByteArray& data, const AnimationDecodeLimits& limits, const Clock& clock)
{
    if (data.isEmpty()) return std::unexpected(ImageDecodeError::unreadable);
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::unexpected(ImageDecodeError::unreadable);
    QImageReader reader(&buffer);
    detail::prepare(reader, limits.allocationLimitMB);
    const QSize gifCanvas = detail::declaredGIFCanvas(&buffer);
    const std::expected<QSize, ImageDecodeError> reported = detail::readableSize(reader);
    if (!reported) return std::unexpected(reported.error());
    const QSize canvas = detail::costlierSize(*reported, gifCanvas);
    if (detail::pixelCount(canvas) > limits.maxCanvasPixels)
        return std::unexpected(ImageDecodeError::tooManyPixels);
    // Every frame is drawn on the whole canvas before it is scaled.
    if (detail::pixelCount(canvas) * detail::kBytesPerPixel > detail::limitBytes(limits.allocationLimitMB))
        return std::unexpected(ImageDecodeError::tooLarge);
    const QSize target = limits.maxPixel > 0 ? thumbnail_detail::fittedSize(canvas, limits.maxPixel) : canvas;
    if (target != canvas) reader.setScaledSize(target);
    const std::int64_t frameBytes = detail::pixelCount(target) * detail::kBytesPerPixel;

    DecodedAnimation animation;
    animation.canvasSize = canvas;
    std::int64_t keptBytes = 0;
    const double started = clock.uptime();
    while (static_cast<int>(animation.frames.size()) < limits.maxFrames &&
           keptBytes + frameBytes <= limits.maxFramesBytes && clock.uptime() - started < limits.maxSeconds) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull()) break;
        keptBytes += frame.sizeInBytes();
        animation.frames.push_back(AnimationFrame{detail::fitted(std::move(frame), limits.maxPixel),
                                                  std::max(reader.nextImageDelay(), 0)});
        if (!reader.canRead()) {
            animation.complete = true;
            break;
        }
    }
    if (animation.frames.empty()) {
        // Nothing decoded: a limit that leaves no room for one frame is as much a refusal as damage.
        if (frameBytes > limits.maxFramesBytes || limits.maxFrames <= 0)
            return std::unexpected(ImageDecodeError::tooLarge);
        return std::unexpected(ImageDecodeError::damaged);
    }
    return animation;
}

} // namespace BoundedImageDecoder

} // namespace tulvo
