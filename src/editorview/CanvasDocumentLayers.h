#pragma once

// The annotated image as the canvas draws it, kept between redraws as two pictures in device
// pixels: the base image with the elements below the ones being edited, and the elements above
// them. While an element is dragged only it is drawn again; the pictures are redrawn when anything
// else they hold changes (another element, the view's size or zoom, the base image). Where nothing
// lies below the edited elements and the base image falls one to one on whole device pixels (the
// editor laid over a region of the screen), no picture of the base is kept: it is drawn where it lies.
//
// The elements being edited must be one run in drawing order and none of them a spotlight (all
// spotlights share one dimming), and the spotlights must lie on one side of them; otherwise the
// document is drawn whole, clipped to the dirty rectangle. Main thread only.

#include "annotation/AnnotationElement.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

class QPainter;

namespace tulvo::annotation {
class AnnotationDocument;
class AnnotationImageDecodeCache;
class MosaicEngine;
} // namespace tulvo::annotation

namespace tulvo::editorview {

class CanvasDocumentLayers {
public:
    struct Frame {
        // Where the base image lies in view coordinates, and view points per image pixel.
        QRectF content;
        double scale = 1;
        // The view's size in logical pixels, and the device pixels per logical pixel.
        QSize viewSize;
        double devicePixelRatio = 1;
        bool hideWatermarkCenterTile = false;
        std::optional<QUuid> hideContentFor;
    };

    // Draws the document into a painter in view coordinates, within `dirty` (view coordinates).
    // `live` names the elements being edited.
    void draw(QPainter& painter, const QRect& dirty, const annotation::AnnotationDocument& document,
              const std::set<QUuid>& live, const Frame& frame, annotation::MosaicEngine& mosaic,
              annotation::AnnotationImageDecodeCache& images);

    // How many times a picture was drawn anew since the start (for tests of the reuse).
    int redrawCount() const { return m_redraws; }

    // Lets go of the pictures.
    void clear();

private:
    struct Key {
        QRectF content;
        double scale = 0;
        QSize viewSize;
        double devicePixelRatio = 0;
        bool hideWatermarkCenterTile = false;
        std::optional<QUuid> hideContentFor;
        qint64 baseKey = 0;
        bool operator==(const Key&) const = default;
    };
    struct Layer {
        QImage picture;
        std::vector<annotation::AnnotationElement> elements;
        bool withBase = false;
        bool valid = false;
    };

    void refresh(Layer& layer, std::vector<annotation::AnnotationElement> elements, bool withBase,
                 const annotation::AnnotationDocument& document, const Frame& frame,
                 annotation::MosaicEngine& mosaic, annotation::AnnotationImageDecodeCache& images);
    static void blit(QPainter& painter, const QRect& dirty, const QImage& picture, double devicePixelRatio);

    std::optional<Key> m_key;
    Layer m_below;
    Layer m_above;
    int m_redraws = 0;
};

} // namespace tulvo::editorview
