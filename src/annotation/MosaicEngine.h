#pragma once

// The two censoring sources of one base image: a pixelated copy (mosaic regions) and a blurred copy
// (blur regions), each of the base image's full pixel size at its origin, so a region draws the
// returned image clipped to its own outline.
//
// A region needs only the pixels under it: asked with an area, the standard filters run on just the
// part of a source that is not made yet (in squares, each made once), and what they give there is
// exactly what filtering the whole image gives. Filters given by the holder run on the whole image.
//
// Filtering a whole screenshot is the expensive step, so results are kept per size rounded to whole
// pixels: nearby slider positions and drag steps share one entry. Each cache keeps at most
// kMosaicCacheLimit sizes; storing one more empties that cache first (the new entry then stands
// alone), and the two caches never empty each other.
//
// The engine also keeps the finished pictures of shadowed and composited elements between redraws
// (ElementLayerCache), since those of regions are made from its base image.
//
// One engine belongs to one base image for its whole life (a new image means a new engine) and to one
// holder at a time: it has no lock.

#include "annotation/ElementLayerCache.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tulvo::annotation {

inline constexpr std::size_t kMosaicCacheLimit = 6;

// The filters an engine runs on a cache miss. The standard ones are the real filters; a test wraps
// them to count runs or to make one fail. A filter that fails returns nullopt.
struct MosaicFilters {
    // The base image (premultiplied ARGB) in square cells of `blockSize` pixels, each cell the average
    // colour of its pixels, the cell grid centred on the image's centre.
    std::function<std::optional<QImage>(const QImage& base, double blockSize)> pixellate;
    // The base image blurred with a Gaussian of deviation `radius` pixels, its edges repeated outward.
    std::function<std::optional<QImage>(const QImage& base, double radius)> blur;

    static MosaicFilters standard();
};

// A premultiplied ARGB image of `size`, every pixel transparent, whose memory the system hands out
// already cleared: a large image costs nothing until drawn to, and only where it is drawn. Null
// when it cannot be allocated.
QImage transparentImage(QSize size);

// The pixelate filter on its own: `image` in cells of `blockSize` (at least 1) pixels, or nullopt for
// a null image or when the result cannot be allocated.
std::optional<QImage> pixellated(const QImage& image, double blockSize);

class MosaicEngine {
public:
    explicit MosaicEngine(QImage base, MosaicFilters filters = MosaicFilters::standard());

    const QImage& baseImage() const { return m_baseImage; }

    // The pixelated copy for a block size in image pixels (rounded, at least 1), or nullopt when
    // nothing can be drawn.
    std::optional<QImage> pixelated(double blockSize);
    // The blurred copy for a radius in image pixels (rounded, at least 0), or nullopt when nothing can
    // be drawn.
    std::optional<QImage> blurred(double radius);

    // The same copies, with at least the pixels of `area` (image pixels) made; outside the parts
    // asked for so far they may be transparent.
    std::optional<QImage> pixelated(double blockSize, const QRect& area);
    std::optional<QImage> blurred(double radius, const QRect& area);

    // The elements' offscreen pictures made over this base image.
    ElementLayerCache& layers() { return m_layers; }

    // Cache keys for a requested size.
    static double pixelKey(double blockSize);
    static double blurKey(double radius);

private:
    // A source and which of its squares are made (empty when it was made whole).
    struct Entry {
        QImage image;
        std::vector<bool> made;
        int missingTiles = 0;
    };
    using Cache = std::map<double, Entry>;
    // Filters the pixels of an area of the base image into a source in place; false when it cannot.
    using AreaFilter = std::function<bool(const QImage& base, QImage& target, const QRect& area)>;

    bool fill(Entry& entry, const QRect& area, const AreaFilter& inPlace) const;
    std::optional<QImage> cached(Cache& cache, double key, const QRect& area,
                                 const std::function<std::optional<QImage>()>& make,
                                 const AreaFilter& inPlace);

    MosaicFilters m_filters;
    QImage m_baseImage;
    // The base image in the one format the filters work on.
    QImage m_base;
    Cache m_pixelCache;
    Cache m_blurCache;
    ElementLayerCache m_layers;
};

} // namespace tulvo::annotation
