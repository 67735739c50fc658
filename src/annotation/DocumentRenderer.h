#pragma once

// Turns an annotation document into pixels: flattened into an image or PNG for copy, save, pin and
// the clipboard history, or drawn into someone else's painter on every redraw of an editing canvas
// or overlay. The renderer decides the order (the document's, the first element at the bottom),
// where the spotlight dimming lies, whose text is hidden while it is being edited, and the crop;
// how each element looks is the element drawing's.
//
// Everything is drawn in the base image's pixels; the document's scale plays no part. Nothing is
// reported: what cannot be made comes back empty.

#include "annotation/Coordinates.h"

#include <QByteArray>
#include <QImage>
#include <QUuid>

#include <optional>

class QPainter;

namespace tulvo::annotation {

class AnnotationDocument;
class AnnotationImageDecodeCache;
class MosaicEngine;

namespace DocumentRenderer {

// The document flattened: its base image with every element over it, cut to its crop (grown to
// whole pixels; a crop that misses the image is ignored). Empty for a base image without pixels.
// The call makes its own mosaic engine and picture cache, so it shares nothing with an editor.
std::optional<QImage> render(const AnnotationDocument& document);
// `render` as PNG data.
std::optional<QByteArray> renderPNG(const AnnotationDocument& document);
// The image as PNG data with its corners cut round (transparent outside) by `cornerRadius` image
// pixels, at most half the shorter side; a radius of half a pixel or less leaves the image square.
std::optional<QByteArray> roundedPNG(const QImage& image, double cornerRadius);
// The picture roundedPNG() encodes: the image itself for a radius of half a pixel or less.
std::optional<QImage> rounded(const QImage& image, double cornerRadius);
// The PNG data of a flattened picture, as renderPNG() and roundedPNG() write it.
std::optional<QByteArray> encodePNG(const QImage& image);

// The base image at the origin in its pixel size, then the elements. `mosaic` and `images` are the
// caller's, so their cached sources survive from one redraw to the next. With `hideWatermarkCenterTile`
// the watermark tile being edited is left out; the element `hideContentFor` names is drawn without
// its text (a step badge's label, a text's glyphs), which is being edited in place. The painter's
// state is left as it was.
void draw(const AnnotationDocument& document, QPainter& painter, MosaicEngine& mosaic,
          AnnotationImageDecodeCache& images, bool hideWatermarkCenterTile,
          std::optional<QUuid> hideContentFor);
// `draw` without the base image.
void drawElements(const AnnotationDocument& document, QPainter& painter, MosaicEngine& mosaic,
                  AnnotationImageDecodeCache& images, bool hideWatermarkCenterTile,
                  std::optional<QUuid> hideContentFor);

} // namespace DocumentRenderer
} // namespace tulvo::annotation
