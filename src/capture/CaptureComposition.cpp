#include "capture/CaptureComposition.h"

#include <algorithm>

namespace tulvo {

CaptureComposition::CaptureComposition(Layer layer)
{
    m_layers.push_back(std::move(layer));
}

bool CaptureComposition::contains(std::optional<std::uint32_t> id) const
{
    if (!id) return false;
    return std::ranges::any_of(m_layers, [&id](const Layer& layer) { return layer.id == id; });
}

bool CaptureComposition::insert(Layer layer)
{
    if (layer.id && contains(layer.id)) return false;
    m_layers.push_back(std::move(layer));
    // Stable: layers of the same z keep the order they came in.
    std::ranges::stable_sort(m_layers, [](const Layer& a, const Layer& b) { return a.z > b.z; });
    return true;
}

bool CaptureComposition::remove(std::uint32_t id)
{
    if (m_layers.size() < 2 || !contains(id)) return false;
    std::erase_if(m_layers, [id](const Layer& layer) { return layer.id == id; });
    return true;
}

std::optional<QRectF> CaptureComposition::unionRect() const
{
    return WindowComposite::unionOf(renderLayers());
}

std::vector<WindowComposite::Layer> CaptureComposition::renderLayers() const
{
    std::vector<WindowComposite::Layer> layers;
    layers.reserve(m_layers.size());
    for (const Layer& layer : m_layers)
        layers.push_back({layer.image, layer.frame});
    return layers;
}

std::vector<CaptureComposition::Layer> CaptureComposition::windowLayers() const
{
    std::vector<Layer> layers;
    for (const Layer& layer : m_layers)
        if (layer.id) layers.push_back(layer);
    return layers;
}

bool CaptureComposition::hasRemovableWindows() const
{
    return m_layers.size() >= 2 &&
           std::ranges::any_of(m_layers, [](const Layer& l) { return l.id.has_value(); });
}

} // namespace tulvo
