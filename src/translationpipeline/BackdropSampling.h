#pragma once

// The two colours of a translated block laid over an image: the backdrop of the opaque patch that
// hides the source text (the commonest colour around and behind the text) and the colour of the
// translation (the source text's own colour when it reads well on that backdrop, else black or
// white). Neighbouring blocks on the same background are evened out so their patches match.
//
// Each block is read from a copy of at most 48 x 48 pixels, so the cost per block is bounded
// however large it is. Pure functions: callable from any thread.

#include "annotation/RGBAColor.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

namespace tulvo {

namespace BackdropSampler {

struct Colors {
    annotation::RGBAColor backdrop = annotation::colors::white;
    annotation::RGBAColor foreground = annotation::colors::black;

    bool operator==(const Colors&) const = default;
};

// An area of an image rendered small: 8-bit sRGB, four bytes a pixel (red, green, blue, alpha,
// premultiplied), rows from the area's top down, each row exactly four times the width.
struct Pixels {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    QByteArray bytes;

    // The region of the image (pixels, origin at the top left) rendered into a grid whose longer
    // side is at most 48 pixels (never enlarged); none when the region cannot be cut out.
    static std::optional<Pixels> make(const QImage& image, const QRectF& region);
};

// The largest distance at which two backdrops count as the same background.
inline constexpr double sameBackgroundTolerance = 0.12;

// The colours for the block at `box` (pixels, origin at the top left) of `image`; white behind
// black when there is too little of the image there to tell.
Colors colors(const QImage& image, const QRectF& box);

// The list with every entry whose backdrop lies within `tolerance` of the dominant backdrop (the one
// most others lie near; the earliest on a tie) replaced by the dominant entry, foreground included.
std::vector<Colors> unified(std::vector<Colors> list, double tolerance);

// The contrast ratio of the two colours, 1 to 21 (WCAG).
double contrastRatio(const annotation::RGBAColor& a, const annotation::RGBAColor& b);
// The relative luminance, 0 to 1 (WCAG); alpha is not looked at.
double luminance(const annotation::RGBAColor& color);

} // namespace BackdropSampler

} // namespace tulvo
