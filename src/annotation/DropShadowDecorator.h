#pragma once

// A soft, layered drop shadow for finished screenshots, so that one pasted or saved elsewhere looks
// like a floating window: the image grows a transparent margin and is drawn over one shadow per
// layer. Also the opposite question: whether an image already carries such a margin (a pinned image
// that has one needs no window shadow of its own).
//
// Pure functions with no state; any thread. Every failure gives nullopt (or false).

#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

namespace tulvo::annotation::DropShadowDecorator {

// One shadow pass. Lengths are in points; the scale turns them into pixels.
struct Layer {
    double blurRadius = 0;
    // How far the shadow falls below the image (positive = downward).
    double offsetY = 0;
    // Alpha of the black shadow, 0...1.
    double opacity = 0;

    bool operator==(const Layer&) const = default;
};

// The margin, in points, that a style's shadows need around the image.
struct Insets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const Insets&) const = default;
};

struct Style {
    // Drawn in this order.
    std::vector<Layer> layers;

    bool operator==(const Style&) const = default;

    // The style every screenshot gets: a wide, faint shadow and a tight, darker one.
    static const Style& screenshot();
    // Sides by the widest spread (1.5 × the largest blur, rounded up); the shadow's drop moves the
    // margin from the top to the bottom, never below zero on top.
    Insets insets() const;
};

// `image` with its shadow margin and shadows, `scale` image pixels per point (at least 1), or nullopt
// for an image without pixels or a canvas that cannot be allocated.
std::optional<QImage> decorate(const QImage& image, double scale, const Style& style);

// The same for an encoded image (the first image of the data), returned as PNG; nullopt when the data
// is not an image or the result cannot be encoded.
std::optional<QByteArray> decoratePNG(const QByteArray& data, double scale, const Style& style);

// A decorated image as decoratePNG() writes it; nullopt when it cannot be encoded.
std::optional<QByteArray> encodeDecorated(const QImage& decorated);

// True when the image shows a drop-shadow margin: a transparent border, and from at least two of the
// bottom, left and right edges a run of partly transparent pixels leading into opaque ones.
bool looksDecorated(const QImage& image);

} // namespace tulvo::annotation::DropShadowDecorator
