#include "annotation/ShadowDrawing.h"

#include "annotation/GaussianBlur.h"
#include "annotation/MosaicEngine.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tulvo::annotation {

namespace {

// A Gaussian has faded to nothing visible three deviations out.
constexpr double kSigmasToNothing = 3;
// A blur is the fade distance, twice the deviation.
constexpr double kBlurPerSigma = 2;

} // namespace

double shadowSigma(double blur)
{
    return blur > 0 ? blur / kBlurPerSigma : 0;
}

int shadowSpread(double blur)
{
    return static_cast<int>(std::ceil(kSigmasToNothing * shadowSigma(blur)));
}

std::optional<ShadowImage> castShadow(const QImage& source, double blur, const QColor& color)
{
    if (source.isNull() || color.alpha() == 0) return std::nullopt;
    // A wider shadow than the source's larger side only thins out; holding it there bounds the
    // margin this allocates.
    const double sigma = std::min(shadowSigma(blur), double(std::max(source.width(), source.height())));
    const int spread = static_cast<int>(std::ceil(kSigmasToNothing * sigma));

    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize size(source.width() + 2 * spread, source.height() + 2 * spread);
    QImage alpha(size, QImage::Format_Alpha8);
    QImage blurred(size, QImage::Format_Alpha8);
    QImage shadow = transparentImage(size);
    if (premultiplied.isNull() || alpha.isNull() || blurred.isNull() || shadow.isNull()) return std::nullopt;
    alpha.fill(0);
    blurred.fill(0);
    // Where anything is drawn: the blur of nothing is nothing, so only the box around the drawn
    // pixels, grown by the blur's reach, is filtered and tinted.
    QRect drawn;
    const int width = premultiplied.width();
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        std::uint8_t* coverage = alpha.scanLine(y + spread) + spread;
        int first = width;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            coverage[x] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
            if (coverage[x] != 0) {
                first = std::min(first, x);
                last = x;
            }
        }
        if (last >= 0) drawn |= QRect(first + spread, y + spread, last - first + 1, 1);
    }
    const int reach = gaussianReach(sigma);
    const QRect reached = drawn.adjusted(-reach, -reach, reach, reach) & alpha.rect();
    if (!reached.isEmpty() && !gaussianBlurArea(alpha, blurred, reached, sigma, BlurEdges::Transparent))
        return std::nullopt;

    // Each pixel is the colour at the blurred coverage times the colour's own alpha, premultiplied:
    // one of 256 values, made once.
    const QRgb tint = color.rgba();
    std::array<QRgb, 256> tinted{};
    for (int level = 0; level < 256; ++level) {
        const int a = (level * qAlpha(tint) + 127) / 255;
        tinted[static_cast<size_t>(level)] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), a));
    }
    for (int y = reached.top(); y <= reached.bottom(); ++y) {
        const std::uint8_t* coverage = blurred.constScanLine(y);
        auto* pixels = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = reached.left(); x <= reached.right(); ++x)
            pixels[x] = tinted[coverage[x]];
    }
    return ShadowImage{shadow, QPoint(-spread, -spread)};
}

void drawShadow(QPainter& painter, const QImage& source, QPointF position, const ShadowSpec& spec)
{
    const std::optional<ShadowImage> shadow = castShadow(source, spec.blur, spec.color);
    if (!shadow) return;
    painter.drawImage(position + spec.offset + QPointF(shadow->origin), shadow->image);
}

} // namespace tulvo::annotation
