#pragma once

// Pictures people bring into an annotation: from the clipboard (a copied image or image file), a
// dropped file or encoded bytes, scaled down to a bound that suits the canvas and placed as an image
// element that fits inside it.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationImage.h"
#include "annotation/Coordinates.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tulvo::editor {

class EditorClipboard;

namespace AnnotationImageImport {

// The pixel bound for imports into a canvas of that size: twice its longer side, within 256...4096.
int maxPixel(annotation::Size canvasSize);
bool canImport(const EditorClipboard& clipboard);
std::optional<annotation::AnnotationImage> payload(const EditorClipboard& clipboard, int maxPixel);
std::optional<annotation::AnnotationImage> payloadFromEncoded(const QByteArray& data, int maxPixel);
std::optional<annotation::AnnotationImage> payloadFromImage(const QImage& image, int maxPixel);
// A local regular image file (bounded in size, never a device or a pipe).
std::optional<annotation::AnnotationImage> payloadFromFile(const QString& path, int maxPixel);
// The frame of a new image element: fitted inside the canvas, centred on `anchor` (the canvas's
// centre when absent) and kept inside the canvas.
annotation::Rect placement(annotation::Size pixelSize, annotation::Size canvasSize,
                           std::optional<annotation::Point> anchor, double pointsPerPixel);
// A new image element of the picture in `rect`.
annotation::AnnotationElement element(const annotation::AnnotationImage& image, const annotation::Rect& rect);
std::optional<QByteArray> pngData(const QImage& image);

} // namespace AnnotationImageImport

} // namespace tulvo::editor
