#pragma once

// Draws an icon file (SVG, PNG, XPM, any format Qt reads) into an image. Works on any thread: it
// touches only QImage and the SVG renderer, never pixmaps.

#include <QColor>
#include <QImage>
#include <QString>

namespace tulvo::IconRaster {

// The file drawn into a transparent square of `pixelSide` pixels: scaled to fit a square of
// `pixelSide` × `zoom` centred on the image (so a zoom above 1 crops all four sides, below 1 leaves
// margins), aspect kept. A null image when the file cannot be read or the side is not positive.
QImage render(const QString& path, int pixelSide, double zoom = 1.0);

// The image with every pixel's colour replaced by `color`, its alpha multiplied by the colour's:
// a one-colour glyph in the given colour.
QImage tinted(const QImage& image, const QColor& color);

} // namespace tulvo::IconRaster
