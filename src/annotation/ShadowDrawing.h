#pragma once

// Soft shadows cast by anything already drawn into an image: the image's alpha, moved by an offset,
// blurred, and tinted with the shadow colour. The screenshot drop shadow and every element shadow
// draw through here.
//
// A shadow's blur is given the way drawing code states it: the distance over which the shadow fades
// out. It is a Gaussian of half that deviation, so a shadow reaches about 1.5 × blur beyond its
// source (shadowSpread).

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <optional>

class QPainter;

namespace tulvo::annotation {

struct ShadowSpec {
    // How far the shadow falls from its source, in pixels (y grows downward).
    QPointF offset;
    // Fade distance in pixels; 0 gives a hard-edged copy of the source's outline.
    double blur = 0;
    // Shadow colour; its alpha scales the whole shadow.
    QColor color = Qt::black;

    bool operator==(const ShadowSpec&) const = default;
};

// The Gaussian deviation of a shadow blur.
double shadowSigma(double blur);
// How many whole pixels a shadow of this blur reaches beyond its (unmoved) source on each side.
int shadowSpread(double blur);

// A shadow as an image, and where its top-left corner lies relative to the source's top-left corner
// (the offset is not included).
struct ShadowImage {
    QImage image; // premultiplied ARGB
    QPoint origin;
};

// The shadow cast by `source`, or nullopt when the source is null, the shadow would be invisible
// (transparent colour) or cannot be allocated.
std::optional<ShadowImage> castShadow(const QImage& source, double blur, const QColor& color);

// Draws the shadow that `source`, drawn with its top-left corner at `position`, casts with `spec`.
// Draws only the shadow: the caller draws the source over it.
void drawShadow(QPainter& painter, const QImage& source, QPointF position, const ShadowSpec& spec);

} // namespace tulvo::annotation
