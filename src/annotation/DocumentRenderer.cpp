#include "annotation/DocumentRenderer.h"

#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationImage.h"
#include "annotation/ElementDrawing.h"
#include "annotation/MosaicEngine.h"
#include "annotation/RegionDrawing.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace tulvo::annotation::DocumentRenderer {

namespace {

// The writer's quality that selects light compression: a whole 2560 x 1440 display encodes in about
// two thirds of the time of the default, for some 7% more bytes.
constexpr int kPNGQuality = 80;

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel()) return true;
    const QImage argb =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

// An opaque picture as RGB32 for the writer. Pixels of ARGB32, premultiplied or not, with alpha 255
// already are RGB32 pixels (0xffRRGGBB): they are read where they lie, with the picture's own
// metadata, rather than from a copy as large as the picture. Other formats are converted.
QImage opaquePixels(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_RGB32);
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
    view.setColorSpace(image.colorSpace());
    view.setDevicePixelRatio(image.devicePixelRatio());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    view.setOffset(image.offset());
    for (const QString& key : image.textKeys())
        view.setText(key, image.text(key));
    return view;
}

std::optional<QByteArray> writeFlattenedPNG(const QImage& image)
{
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kPNGQuality);
    // An opaque picture (a screenshot without rounded corners) is written without an alpha channel,
    // which is smaller and quicker to encode.
    const bool opaque = image.hasAlphaChannel() && isOpaque(image);
    if (!writer.write(opaque ? opaquePixels(image) : image)) return std::nullopt;
    return data;
}

// The crop in whole pixels of an image of `size`: grown outward to whole pixels and kept inside the
// image; nothing when no pixel of the image is left.
std::optional<QRect> cropPixels(const Rect& crop, QSize size)
{
    const std::optional<Rect> inside =
        crop.standardized().integral().intersection(Rect(0, 0, size.width(), size.height()));
    if (!inside || inside->isEmpty()) return std::nullopt;
    return inside->toQt().toRect();
}

QImage blankCanvas(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull()) canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

void drawElements(const AnnotationDocument& document, QPainter& painter, MosaicEngine& mosaic,
                  AnnotationImageDecodeCache& images, bool hideWatermarkCenterTile,
                  std::optional<QUuid> hideContentFor)
{
    const Size canvas = document.pixelSize();
    bool spotlightsDrawn = false;
    for (const AnnotationElement& element : document.elements) {
        if (element.kind.kind() == AnnotationKind::Case::spotlight) {
            // All spotlights share one dimming, lying where the first of them stands.
            if (spotlightsDrawn) continue;
            spotlightsDrawn = true;
            std::vector<AnnotationElement> spotlights;
            std::ranges::copy_if(document.elements, std::back_inserter(spotlights),
                                 [](const AnnotationElement& candidate) {
                                     return candidate.kind.kind() == AnnotationKind::Case::spotlight;
                                 });
            ElementDrawing::drawSpotlights(spotlights, painter, canvas);
            continue;
        }
        const bool editing = hideContentFor && element.id == *hideContentFor;
        ElementDrawing::draw(painter, element, canvas, mosaic, images,
                             ElementDrawing::Hidden{.watermarkCenterTile = hideWatermarkCenterTile,
                                                    .stepBadgeNumber = editing,
                                                    .textGlyphs = editing});
    }
}

void draw(const AnnotationDocument& document, QPainter& painter, MosaicEngine& mosaic,
          AnnotationImageDecodeCache& images, bool hideWatermarkCenterTile,
          std::optional<QUuid> hideContentFor)
{
    // In pixels, whatever display pixel ratio the capture carries.
    const QRectF pixels(QPointF(0, 0), document.base.size());
    painter.drawImage(pixels, document.base, pixels);
    drawElements(document, painter, mosaic, images, hideWatermarkCenterTile, hideContentFor);
}

std::optional<QImage> render(const AnnotationDocument& document)
{
    const QSize size = document.base.size();
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    QImage flattened = transparentImage(size);
    if (flattened.isNull()) return std::nullopt;
    {
        MosaicEngine mosaic(document.base);
        AnnotationImageDecodeCache images;
        QPainter painter(&flattened);
        // Smoothed as the editing canvas draws it, so a copy or a saved file looks like what the
        // user saw; region effects set their own hints and keep their exact pixels.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        draw(document, painter, mosaic, images, false, std::nullopt);
    }
    if (document.cropRect)
        if (const std::optional<QRect> crop = cropPixels(*document.cropRect, size)) {
            QImage cropped = flattened.copy(*crop);
            if (!cropped.isNull()) return cropped;
        }
    return flattened;
}

std::optional<QByteArray> renderPNG(const AnnotationDocument& document)
{
    const std::optional<QImage> image = render(document);
    if (!image) return std::nullopt;
    return writeFlattenedPNG(*image);
}

std::optional<QByteArray> roundedPNG(const QImage& image, double cornerRadius)
{
    const std::optional<QImage> cut = rounded(image, cornerRadius);
    if (!cut) return std::nullopt;
    return writeFlattenedPNG(*cut);
}

std::optional<QByteArray> encodePNG(const QImage& image)
{
    return writeFlattenedPNG(image);
}

std::optional<QImage> rounded(const QImage& image, double cornerRadius)
{
    if (!(cornerRadius > 0.5)) return image;
    if (image.isNull()) return std::nullopt;
    QImage canvas = blankCanvas(image.size());
    if (canvas.isNull()) return std::nullopt;
    {
        const QRectF bounds(QPointF(0, 0), image.size());
        const double radius = std::min(std::min(bounds.width(), bounds.height()) / 2, cornerRadius);
        QPainterPath corners;
        corners.addRoundedRect(bounds, radius, radius);
        // Filled with the image rather than clipped, so the curved edges are smoothed. The texture
        // would shrink by the image's display pixel ratio; it is drawn in pixels.
        QBrush texture(image);
        texture.setTransform(QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio()));
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(corners, texture);
    }
    return canvas;
}

} // namespace tulvo::annotation::DocumentRenderer
