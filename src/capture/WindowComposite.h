#pragma once

// Flattening image layers (window pictures and the frozen screen behind them) into one image over a
// rectangle. Frames are in logical pixels in one space chosen by the caller, y down like the image;
// only render() turns them into pixels.

#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

namespace tulvo::WindowComposite {

struct Layer {
    QImage image;
    // Where the image goes; only its origin is used when drawing, the image keeps its own size.
    QRectF frame;

    // The same image (not merely the same pixels) at the same place.
    bool operator==(const Layer& other) const
    {
        return image.cacheKey() == other.image.cacheKey() && frame == other.frame;
    }
};

// The smallest rectangle holding all of them, zero-sized ones included; nothing for none.
std::optional<QRectF> unionOf(const std::vector<QRectF>& rects);
std::optional<QRectF> unionOf(const std::vector<Layer>& layers);

// Draws `layers` in order, later ones over earlier ones, onto a transparent canvas of `rect` times
// `scale` pixels (a scale below 1 counts as 1; sizes rounded half away from zero). The canvas takes
// the first layer's RGB colour space, else Display P3; the other layers are converted to it. Nothing
// for no layers or an empty canvas.
std::optional<QImage> render(const std::vector<Layer>& layers, const QRectF& rect, double scale);

} // namespace tulvo::WindowComposite
