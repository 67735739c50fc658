#include "annotation/DropShadowDecorator.h"

#include "annotation/ShadowDrawing.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo::annotation::DropShadowDecorator {

namespace {

// A shadow reaches this many blur radii beyond the image.
constexpr double kSpreadPerBlur = 1.5;
// Canvas sides beyond this are refused rather than attempted.
constexpr double kLargestSide = std::numeric_limits<int>::max() / 8;

// Detection: an alpha this low counts as transparent, this high as the image itself.
constexpr int kTransparentAlpha = 16;
constexpr int kOpaqueAlpha = 240;
// Images smaller than this on either side are never taken as decorated.
constexpr int kSmallestDecorated = 24;
// A walk into the image reads at most this many pixels.
constexpr int kLongestWalk = 400;
// A shadow's gradient is at least this many partly transparent pixels long.
constexpr int kShortestGradient = 4;
// Of the bottom, left and right walks, this many must find a gradient.
constexpr int kWalksNeeded = 2;

enum class WalkFrom { Start, End };

// Walks `strip` from one end: transparent values are passed over, partly transparent ones counted,
// and the first opaque value decides by whether the count reached kShortestGradient.
bool findsGradient(const std::vector<int>& strip, WalkFrom from, int limit)
{
    const int length = std::min(limit, static_cast<int>(strip.size()));
    int counted = 0;
    for (int step = 0; step < length; ++step) {
        const size_t index = from == WalkFrom::Start ? size_t(step) : strip.size() - 1 - size_t(step);
        const int alpha = strip[index];
        if (alpha >= kOpaqueAlpha) return counted >= kShortestGradient;
        if (alpha > kTransparentAlpha) ++counted;
    }
    return false;
}

std::vector<int> rowAlpha(const QImage& image, int y)
{
    std::vector<int> alpha(static_cast<size_t>(image.width()));
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
        alpha[size_t(x)] = qAlpha(pixels[x]);
    return alpha;
}

std::vector<int> columnAlpha(const QImage& image, int x)
{
    std::vector<int> alpha(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        alpha[size_t(y)] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
    return alpha;
}

} // namespace

const Style& Style::screenshot()
{
    static const Style style{{Layer{16, 6, 0.22}, Layer{2, 1, 0.18}}};
    return style;
}

Insets Style::insets() const
{
    double spread = 0;
    double drop = 0;
    for (const Layer& layer : layers) {
        spread = std::max(spread, std::ceil(kSpreadPerBlur * layer.blurRadius));
        drop = std::max(drop, layer.offsetY);
    }
    return Insets{
        .top = std::max(0.0, spread - drop), .left = spread, .bottom = spread + drop, .right = spread};
}

std::optional<QImage> decorate(const QImage& image, double scale, const Style& style)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const double s = std::isnan(scale) ? 1.0 : std::max(1.0, scale);
    const Insets insets = style.insets();
    const double top = std::ceil(insets.top * s);
    const double left = std::ceil(insets.left * s);
    const double bottom = std::ceil(insets.bottom * s);
    const double right = std::ceil(insets.right * s);
    const double width = left + image.width() + right;
    const double height = top + image.height() + bottom;
    // An infinite scale or inset has no canvas.
    if (!(width > 0 && width <= kLargestSide && height > 0 && height <= kLargestSide)) return std::nullopt;

    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Everything here is in pixels: a screenshot that carries its display's pixel ratio is still
    // drawn one image pixel to one canvas pixel.
    source.setDevicePixelRatio(1);
    QImage canvas(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QPointF position(left, top);
    if (style.layers.empty()) painter.drawImage(position, source);
    // Each layer draws its shadow and then the image again, so a later shadow lies over the earlier
    // layers' image and under its own: opaque pixels end as they were.
    for (const Layer& layer : style.layers) {
        const ShadowSpec spec{
            .offset = QPointF(0, layer.offsetY * s),
            .blur = layer.blurRadius * s,
            .color = QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(layer.opacity, 0.0, 1.0))),
        };
        drawShadow(painter, source, position, spec);
        painter.drawImage(position, source);
    }
    painter.end();
    return canvas;
}

std::optional<QByteArray> decoratePNG(const QByteArray& data, double scale, const Style& style)
{
    QBuffer input;
    input.setData(data);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const std::optional<QImage> decorated = decorate(image, scale, style);
    if (!decorated) return std::nullopt;
    return encodeDecorated(*decorated);
}

std::optional<QByteArray> encodeDecorated(const QImage& decorated)
{
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(decorated)) return std::nullopt;
    return png;
}

bool looksDecorated(const QImage& image)
{
    if (!image.hasAlphaChannel()) return false;
    const int width = image.width();
    const int height = image.height();
    if (width < kSmallestDecorated || height < kSmallestDecorated) return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull()) return false;

    const std::vector<int> topRow = rowAlpha(pixels, 0);
    const std::vector<int> bottomRow = rowAlpha(pixels, height - 1);
    const std::vector<int> middleRow = rowAlpha(pixels, height / 2);
    const std::vector<int> middleColumn = columnAlpha(pixels, width / 2);
    for (const std::vector<int>* strip : {&topRow, &bottomRow, &middleRow, &middleColumn}) {
        if (strip->front() > kTransparentAlpha || strip->back() > kTransparentAlpha) return false;
    }

    const int limit = std::min(std::max(width, height) / 2, kLongestWalk);
    const int found = int(findsGradient(middleColumn, WalkFrom::End, limit)) +
                      int(findsGradient(middleRow, WalkFrom::Start, limit)) +
                      int(findsGradient(middleRow, WalkFrom::End, limit));
    return found >= kWalksNeeded;
}

} // namespace tulvo::annotation::DropShadowDecorator
