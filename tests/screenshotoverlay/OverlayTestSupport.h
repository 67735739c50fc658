#pragma once

// What the overlay tests share: a picture whose every pixel tells where it lies, and a recorder of
// the outcomes an overlay reports.

#include "capture/ScreenshotOverlay.h"

#include <QImage>

#include <optional>
#include <vector>

namespace tulvo::overlay_testing {

// Opaque; the pixel at (x, y) holds x and y in its channels, so any crop shows where it came from.
inline QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
    }
    return image;
}

struct Outcome {
    AnnotationResult result;
    std::optional<QRectF> rect;

    // The finished image (its PNG decoded when it came encoded); null for a cancel.
    QImage image() const
    {
        if (!result.finished) return {};
        const QImage picture = result.finished->png.isEmpty() ? result.finished->picture
                                                              : QImage::fromData(result.finished->png, "PNG");
        return picture.convertToFormat(QImage::Format_RGB32);
    }
};

struct OutcomeRecorder {
    std::vector<Outcome> outcomes;

    ScreenshotOverlay::Callbacks callbacks()
    {
        ScreenshotOverlay::Callbacks callbacks;
        callbacks.onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) {
            outcomes.push_back({result, rect});
        };
        return callbacks;
    }
};

} // namespace tulvo::overlay_testing
