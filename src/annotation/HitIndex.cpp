#include "annotation/HitIndex.h"

#include "annotation/HitTesting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

namespace tulvo::annotation {

HitIndex::HitIndex(const std::vector<AnnotationElement>& elements)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    m_bounds.reserve(elements.size());
    for (const AnnotationElement& element : elements) {
        if (const std::optional<Rect> box = HitTesting::reach(element))
            m_bounds.push_back({box->minX(), box->minY(), box->maxX(), box->maxY()});
        else
            m_bounds.push_back({-infinity, -infinity, infinity, infinity});
    }
}

std::optional<QUuid> HitIndex::topmost(const std::vector<AnnotationElement>& elements, Point point,
                                       double tolerance) const
{
    assert(elements.size() == m_bounds.size());
    // A point that is not a finite number passes every box by; the hit tests decide it.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return HitTesting::topmost(elements, point, tolerance);
    // A negative tolerance hits no more than none.
    const double grow = std::max(tolerance, 0.0) * std::numbers::sqrt2 * (1 + 1e-9);
    const double left = point.x + grow;
    const double right = point.x - grow;
    const double top = point.y + grow;
    const double bottom = point.y - grow;
    for (std::size_t i = m_bounds.size(); i-- > 0;) {
        const Bounds& box = m_bounds[i];
        if (left < box.minX || right > box.maxX || top < box.minY || bottom > box.maxY) continue;
        if (HitTesting::hitTest(elements[i], point, tolerance)) return elements[i].id;
    }
    return std::nullopt;
}

namespace {

// Whether the index made for `indexed` serves `elements`: equal elements, and texts spelled the same,
// since a text's body is measured as it is spelled (equal elements may spell a text differently).
bool sameForHits(const std::vector<AnnotationElement>& elements, const std::vector<AnnotationElement>& indexed)
{
    if (elements != indexed) return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const QString* text = elements[i].kind.string();
        if (text && *text != *indexed[i].kind.string()) return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> HitCache::topmost(const std::vector<AnnotationElement>& elements, Point point,
                                       double tolerance) const
{
    if (m_revision || !sameForHits(elements, m_indexed)) {
        m_indexed = elements;
        m_revision.reset();
        m_index = HitIndex(m_indexed);
    }
    return m_index.topmost(elements, point, tolerance);
}

std::optional<QUuid> HitCache::topmost(const std::vector<AnnotationElement>& elements, std::uint64_t revision,
                                       Point point, double tolerance) const
{
    if (m_revision != revision || m_count != elements.size()) {
        m_indexed.clear();
        m_revision = revision;
        m_count = elements.size();
        m_index = HitIndex(elements);
    }
    return m_index.topmost(elements, point, tolerance);
}

} // namespace tulvo::annotation
