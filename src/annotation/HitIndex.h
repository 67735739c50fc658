#pragma once

// The front-most element under the pointer among many, without testing every one on each move: the
// index keeps the world box each element's hits stay in (HitTesting::reach), and a query tests only
// the elements whose box comes near the point, from the top down. Its answer is always the plain
// HitTesting::topmost's.
//
// HitIndex indexes one list of elements as it is; HitCache keeps an index for a list that changes and
// indexes it again whenever the elements differ from the ones it last indexed, or, for an owner that
// counts its changes, whenever the count moved.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo::annotation {

class HitIndex {
public:
    HitIndex() = default;
    explicit HitIndex(const std::vector<AnnotationElement>& elements);

    // The id of the front-most element of `elements` hit at `point`. `elements` must be the ones
    // indexed, unchanged.
    std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, Point point,
                                 double tolerance) const;

private:
    // Per element, in drawing order: the box its hits stay in; an unknown box takes in every point.
    struct Bounds {
        double minX;
        double minY;
        double maxX;
        double maxY;
    };
    std::vector<Bounds> m_bounds;
};

class HitCache {
public:
    // The same answer as HitTesting::topmost(elements, point, tolerance). Compares the elements with
    // the ones last indexed on every call.
    std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, Point point,
                                 double tolerance) const;
    // The same, for an owner that counts every change of its elements: indexes again only when
    // `revision` (or the number of elements) differs from what was last indexed.
    std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, std::uint64_t revision,
                                 Point point, double tolerance) const;

private:
    mutable std::vector<AnnotationElement> m_indexed;
    mutable std::optional<std::uint64_t> m_revision;
    mutable std::size_t m_count = 0;
    mutable HitIndex m_index;
};

} // namespace tulvo::annotation
