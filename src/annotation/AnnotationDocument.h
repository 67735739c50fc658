#pragma once

// What every annotation surface edits: one base image and the elements drawn over it, in drawing
// order (the first lies at the bottom), with an optional crop.
//
// Element geometry and the crop are in the base image's pixels, origin top-left, y growing down;
// the capture's scale never enters them. The crop never rewrites element coordinates: the whole
// document is drawn and the crop applies to the result. A plain value: copies share the base
// image, which is never changed in place.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/UndoStack.h"

#include <QImage>

#include <optional>
#include <vector>

namespace tulvo::annotation {

class AnnotationDocument {
public:
    AnnotationDocument(QImage baseImage, double scale, std::optional<Rect> crop = std::nullopt,
                       std::vector<AnnotationElement> initialElements = {})
        : base(std::move(baseImage)), cropRect(crop), elements(std::move(initialElements)), m_scale(scale)
    {
    }

    QImage base;
    // Absent: the whole image.
    std::optional<Rect> cropRect;
    std::vector<AnnotationElement> elements;

    // The capture's pixels per point, as its creator gave it; nothing in the document uses it.
    double scale() const { return m_scale; }
    // The base image's pixel counts.
    Size pixelSize() const { return {double(base.width()), double(base.height())}; }
    // The document's coordinate extent: (0, 0) and the pixel size.
    Rect imageBounds() const { return Rect(Point{}, pixelSize()); }

    // Elements and crop, the unit of undo.
    AnnotationSnapshot snapshot() const { return {elements, cropRect}; }
    // Restores elements and crop; the base image and scale stay.
    void apply(const AnnotationSnapshot& snapshot)
    {
        elements = snapshot.elements;
        cropRect = snapshot.cropRect;
    }

private:
    double m_scale;
};

} // namespace tulvo::annotation
