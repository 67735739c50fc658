#include "editor/AnnotationImageImport.h"

#include "core/RegularFile.h"
#include "editor/EditorClipboard.h"
#include "media/BoundedImageDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo::editor::AnnotationImageImport {

namespace {

// An imported picture is at least this bound on its longer side, and never more than the upper one:
// twice the longest canvas side keeps it sharp when the canvas is magnified.
constexpr int kMinMaxPixel = 256;
constexpr int kMaxMaxPixel = 4096;

// A file named on the clipboard is read whole before decoding; a picture file larger than this is
// no screenshot or photo anyone pastes into a capture, and reading it would stall the editor.
constexpr qint64 kMaxImportFileBytes = 128LL * 1024 * 1024;

int roundedSide(double value)
{
    // std::round rounds halves away from zero.
    return std::max(static_cast<int>(std::round(value)), 1);
}

struct HeaderFacts {
    QSize size;
    bool isPNG = false;
    bool upright = true;
};

// The stored pixel size, the format and whether the picture is stored upright, from the header
// alone (nothing is decoded).
std::optional<HeaderFacts> headerFacts(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1) return std::nullopt;
    HeaderFacts facts;
    facts.size = size;
    facts.isPNG = reader.format() == "png";
    facts.upright = reader.transformation() == QImageIOHandler::TransformationNone;
    return facts;
}

} // namespace

int maxPixel(annotation::Size canvasSize)
{
    const double longer = std::ceil(std::max(canvasSize.width, canvasSize.height));
    const double bound = std::max(2 * longer, static_cast<double>(kMinMaxPixel));
    return static_cast<int>(std::min(bound, static_cast<double>(kMaxMaxPixel)));
}

bool canImport(const EditorClipboard& clipboard)
{
    if (clipboard.imageFilePath()) return true;
    const std::optional<QByteArray> data = clipboard.imageData();
    return data && !data->isEmpty();
}

std::optional<annotation::AnnotationImage> payload(const EditorClipboard& clipboard, int maxPixel)
{
    // A file that cannot be read or decoded does not stop the clipboard's own picture from being used.
    if (const std::optional<QString> path = clipboard.imageFilePath()) {
        if (auto fromFile = payloadFromFile(*path, maxPixel)) return fromFile;
    }
    if (const std::optional<QByteArray> data = clipboard.imageData()) {
        if (auto fromData = payloadFromEncoded(*data, maxPixel)) return fromData;
    }
    return std::nullopt;
}

std::optional<annotation::AnnotationImage> payloadFromFile(const QString& path, int maxPixel)
{
    const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxImportFileBytes);
    if (!bytes) return std::nullopt;
    return payloadFromEncoded(*bytes, maxPixel);
}

std::optional<annotation::AnnotationImage> payloadFromEncoded(const QByteArray& data, int maxPixel)
{
    if (data.isEmpty()) return std::nullopt;
    const std::optional<HeaderFacts> facts = headerFacts(data);
    if (!facts) return std::nullopt;

    // An upright PNG that already fits is kept byte for byte.
    const int longer = std::max(facts->size.width(), facts->size.height());
    if (facts->isPNG && facts->upright && maxPixel >= longer) {
        return annotation::AnnotationImage(QUuid::createUuid(), data, facts->size.width(),
                                           facts->size.height());
    }

    ImageDecodeLimits limits;
    limits.maxPixel = std::max(maxPixel, 1);
    limits.autoTransform = true;
    const std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(data, limits);
    if (!decoded) return std::nullopt;
    return payloadFromImage(decoded->image, maxPixel);
}

std::optional<annotation::AnnotationImage> payloadFromImage(const QImage& image, int maxPixel)
{
    if (image.isNull()) return std::nullopt;
    QImage used = image;
    const int longer = std::max(image.width(), image.height());
    if (maxPixel >= 1 && maxPixel < longer) {
        const double factor = static_cast<double>(maxPixel) / longer;
        const QSize target(roundedSide(image.width() * factor), roundedSide(image.height() * factor));
        QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
        if (scaled.isNull()) return std::nullopt;
        scaled.setColorSpace(QColorSpace::SRgb);
        scaled.fill(Qt::transparent);
        {
            QPainter painter(&scaled);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), image);
        }
        used = std::move(scaled);
    }
    const std::optional<QByteArray> png = pngData(used);
    if (!png) return std::nullopt;
    return annotation::AnnotationImage(QUuid::createUuid(), *png, used.width(), used.height());
}

annotation::Rect placement(annotation::Size pixelSize, annotation::Size canvasSize,
                           std::optional<annotation::Point> anchor, double pointsPerPixel)
{
    if (!(pixelSize.width > 0) || !(pixelSize.height > 0) || !(canvasSize.width > 0) ||
        !(canvasSize.height > 0)) {
        return {};
    }
    // Natural size, unless that would cover more than half the canvas either way.
    const double k = std::min({1.0, canvasSize.width / (2 * pointsPerPixel * pixelSize.width),
                               canvasSize.height / (2 * pointsPerPixel * pixelSize.height)});
    const double width = std::max(std::round(k * pointsPerPixel * pixelSize.width), 1.0);
    const double height = std::max(std::round(k * pointsPerPixel * pixelSize.height), 1.0);
    const annotation::Point centre =
        anchor.value_or(annotation::Point{canvasSize.width / 2, canvasSize.height / 2});
    // Moved inward so the whole image stays on the canvas.
    const double x = std::min(std::max(std::round(centre.x - width / 2), 0.0), canvasSize.width - width);
    const double y = std::min(std::max(std::round(centre.y - height / 2), 0.0), canvasSize.height - height);
    return {x, y, width, height};
}

annotation::AnnotationElement element(const annotation::AnnotationImage& image, const annotation::Rect& rect)
{
    annotation::AnnotationStyle style;
    style.strokeColor = annotation::colors::red;
    return {QUuid::createUuid(), annotation::AnnotationKind::image(image), annotation::Geometry::rect(rect),
            style};
}

std::optional<QByteArray> pngData(const QImage& image)
{
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    buffer.close();
    return bytes;
}

} // namespace tulvo::editor::AnnotationImageImport
