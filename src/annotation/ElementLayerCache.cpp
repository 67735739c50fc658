#include "annotation/ElementLayerCache.h"

namespace tulvo::annotation {

namespace {

// Exactly the same mapping: QTransform's own comparison forgives small differences, which would
// reuse a picture made at a slightly different place or zoom.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() &&
           a.m22() == b.m22() && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() &&
           a.m33() == b.m33();
}

} // namespace

bool ElementLayerState::operator==(const ElementLayerState& other) const
{
    return canvas == other.canvas && hidesWatermarkTile == other.hidesWatermarkTile &&
           hidesBadgeNumber == other.hidesBadgeNumber && hidesGlyphs == other.hidesGlyphs &&
           hints == other.hints && deviceSize == other.deviceSize &&
           devicePixelRatio == other.devicePixelRatio && sameTransform(transform, other.transform) &&
           element == other.element;
}

const ElementLayer* ElementLayerCache::find(const ElementLayerState& state) const
{
    const auto found = m_layers.find(state.element.id);
    if (found == m_layers.end() || !(found->second.state == state)) return nullptr;
    return &found->second.layer;
}

void ElementLayerCache::store(ElementLayerState state, ElementLayer layer)
{
    const QUuid id = state.element.id;
    if (m_layers.size() >= kCapacity && !m_layers.contains(id)) m_layers.clear();
    m_layers.insert_or_assign(id, Entry{std::move(state), std::move(layer)});
}

template <typename Pictures>
Pictures& ElementLayerCache::keptFor(KeptById<Pictures>& kept, const ElementLayerState& state)
{
    const auto found = kept.find(state.element.id);
    if (found != kept.end()) {
        if (!(found->second.state == state)) found->second = Kept<Pictures>{state, {}};
        return found->second.pictures;
    }
    if (kept.size() >= kCapacity) kept.clear();
    return kept.emplace(state.element.id, Kept<Pictures>{state, {}}).first->second.pictures;
}

WatermarkPictures& ElementLayerCache::watermark(const ElementLayerState& state)
{
    return keptFor(m_watermarks, state);
}

OutlinePictures& ElementLayerCache::outlines(const ElementLayerState& state)
{
    return keptFor(m_outlines, state);
}

OutlinePictures& ElementLayerCache::shadows(const ElementLayerState& state)
{
    return keptFor(m_shadows, state);
}

} // namespace tulvo::annotation
