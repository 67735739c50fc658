#include "annotation/ShadowDrawing.h"

#include "annotation/GaussianBlur.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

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
    // Each of these is written in full below, none cleared first: a shadow is cast on every redraw
    // of every shadowed element, and clearing them cost more than the blur.
    QImage alpha(size, QImage::Format_Alpha8);
    QImage blurred(size, QImage::Format_Alpha8);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull() || alpha.isNull() || blurred.isNull() || shadow.isNull()) return std::nullopt;

    // The source's coverage in a clear margin, and the box around the drawn pixels: the blur of
    // nothing is nothing, so only that box, grown by the blur's reach, is filtered and tinted.
    const int width = premultiplied.width();
    const int height = premultiplied.height();
    for (int y = 0; y < spread; ++y) {
        std::memset(alpha.scanLine(y), 0, static_cast<size_t>(size.width()));
        std::memset(alpha.scanLine(size.height() - 1 - y), 0, static_cast<size_t>(size.width()));
    }
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* __restrict pixels = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        std::uint8_t* __restrict line = alpha.scanLine(y + spread);
        std::memset(line, 0, static_cast<size_t>(spread));
        std::memset(line + spread + width, 0, static_cast<size_t>(spread));
        std::uint8_t* __restrict coverage = line + spread;
        for (int x = 0; x < width; ++x)
            coverage[x] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
        const std::optional<std::pair<int, int>> span = coveredSpan(coverage, width);
        if (!span) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, span->first);
        right = std::max(right, span->second);
    }
    QRect drawn;
    if (top >= 0) drawn = QRect(QPoint(left + spread, top + spread), QPoint(right + spread, bottom + spread));
    const int reach = gaussianReach(sigma);
    const QRect reached = drawn.adjusted(-reach, -reach, reach, reach) & alpha.rect();
    if (!reached.isEmpty() && !gaussianBlurArea(alpha, blurred, reached, sigma, BlurEdges::Transparent))
        return std::nullopt;

    // Each pixel is the colour at the blurred coverage times the colour's own alpha, premultiplied:
    // one of 256 values, made once. Outside the box the shadow is transparent.
    const QRgb tint = color.rgba();
    std::array<QRgb, 256> tinted{};
    for (int level = 0; level < 256; ++level) {
        const int a = (level * qAlpha(tint) + 127) / 255;
        tinted[static_cast<size_t>(level)] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), a));
    }
    const size_t rowBytes = static_cast<size_t>(size.width()) * sizeof(QRgb);
    for (int y = 0; y < size.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        if (y < reached.top() || y > reached.bottom()) {
            std::memset(pixels, 0, rowBytes);
            continue;
        }
        const std::uint8_t* coverage = blurred.constScanLine(y);
        std::fill(pixels, pixels + reached.left(), 0u);
        for (int x = reached.left(); x <= reached.right(); ++x)
            pixels[x] = tinted[coverage[x]];
        std::fill(pixels + reached.right() + 1, pixels + size.width(), 0u);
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
