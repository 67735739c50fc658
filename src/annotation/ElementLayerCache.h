#pragma once

// The finished offscreen pictures of shadowed and composited elements, kept between redraws: an
// element whose picture is here, made for the same element value and the same painter, is laid
// onto the canvas again instead of being painted, and its shadow blurred, once more. What is kept
// is exactly what painting would make, so a redraw from the cache matches a fresh one pixel for
// pixel.
//
// A watermark keeps its tile pictures (one per sub-pixel position) and, where its tiles never touch,
// the whole pattern laid out over the device; a text keeps the pictures its outlines were laid
// through, as do the plain strokes and fills of other kinds, and a region's soft shadow the pieces it is
// laid from. They are kept the same way, for the same element value and painter.
//
// An element's picture depends on the element, the base image (through the mosaic engine that holds
// this cache, which belongs to one base image), the parts of it hidden for editing and the painter's
// device, transform and hints. One picture is kept per element id; the cache empties itself when it
// would hold more than kCapacity ids (elements deleted long ago go with it). Like the engine, it has
// one holder at a time and no lock.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <QUuid>

#include <optional>
#include <unordered_map>
#include <vector>

namespace tulvo::annotation {

// Everything an element's offscreen picture is made from.
struct ElementLayerState {
    AnnotationElement element;
    Size canvas;
    // The element's parts left out while edited in place (watermark tile, badge label, text glyphs).
    bool hidesWatermarkTile = false;
    bool hidesBadgeNumber = false;
    bool hidesGlyphs = false;
    QTransform transform;
    QPainter::RenderHints hints;
    QSize deviceSize;
    qreal devicePixelRatio = 1;

    bool operator==(const ElementLayerState& other) const;
};

// An element painted offscreen, and the shadow it casts.
struct ElementLayer {
    QImage image;
    // Where the picture lies in the painter's device coordinates.
    QRect area;
    // The shadow and where its top-left corner lies in device coordinates, when the element casts one.
    std::optional<QImage> shadow;
    QPointF shadowPosition;
};

// A watermark's pictures for one state: the tiles, and the whole pattern over the device once made.
struct WatermarkPictures {
    std::vector<QImage> tiles;
    QImage whole;
};

// One outline of an element painted through a layer: the picture (null when nothing of it showed), where
// it lies in device coordinates and the share of the painter's opacity it is laid with.
struct OutlinePicture {
    QImage image;
    QRect area;
    double opacity = 1;
};

// The pictures of an element's outlines in drawing order; complete once a whole drawing made them.
// `drawnBefore` tells that the element was drawn once already for this state; `unkept` that one of
// its outlines cannot be laid from a picture, so none is kept.
struct OutlinePictures {
    std::vector<OutlinePicture> outlines;
    bool complete = false;
    bool drawnBefore = false;
    bool unkept = false;
};

class ElementLayerCache {
public:
    static constexpr std::size_t kCapacity = 256;

    // The picture kept for `state`, or nothing when none was made for exactly that state.
    const ElementLayer* find(const ElementLayerState& state) const;
    // Keeps `layer` for `state`, in place of what was kept for the same element id.
    void store(ElementLayerState state, ElementLayer layer);
    std::size_t count() const { return m_layers.size(); }

    // The watermark pictures kept for `state`, for the caller to fill as it needs them; emptied first
    // when what was kept for the element was made for another state.
    WatermarkPictures& watermark(const ElementLayerState& state);
    // The same for the outline pictures of an element.
    OutlinePictures& outlines(const ElementLayerState& state);
    // The same for the pieces of the shadow a region casts, kept apart from its outlines.
    OutlinePictures& shadows(const ElementLayerState& state);

private:
    struct Entry {
        ElementLayerState state;
        ElementLayer layer;
    };
    struct IdHash {
        std::size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
    };
    template <typename Pictures> struct Kept {
        ElementLayerState state;
        Pictures pictures;
    };
    template <typename Pictures> using KeptById = std::unordered_map<QUuid, Kept<Pictures>, IdHash>;
    template <typename Pictures>
    static Pictures& keptFor(KeptById<Pictures>& kept, const ElementLayerState& state);

    std::unordered_map<QUuid, Entry, IdHash> m_layers;
    KeptById<WatermarkPictures> m_watermarks;
    KeptById<OutlinePictures> m_outlines;
    KeptById<OutlinePictures> m_shadows;
};

} // namespace tulvo::annotation
