#pragma once

// A capture built of several windows and the frozen screen behind them, as image layers kept from
// back to front (the order they are drawn in). The overlay grows it as the user adds windows and
// shrinks it as they take them away; the last layer always stays.

#include "capture/WindowComposite.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace tulvo {

class CaptureComposition {
public:
    struct Layer {
        // The window shown; none for the frozen screen behind the windows.
        std::optional<std::uint32_t> id;
        QImage image;
        QRectF frame;
        // A higher z lies further back.
        int z = 0;

        // The frozen screen, behind every window.
        static Layer backdrop(QImage image, QRectF frame)
        {
            return Layer{std::nullopt, std::move(image), frame, std::numeric_limits<int>::max()};
        }

        // The same image object, not merely the same pixels.
        bool operator==(const Layer& other) const
        {
            return id == other.id && image.cacheKey() == other.image.cacheKey() && frame == other.frame &&
                   z == other.z;
        }
    };

    CaptureComposition() = default;
    explicit CaptureComposition(Layer layer);

    // From the back to the front.
    const std::vector<Layer>& layers() const { return m_layers; }

    bool contains(std::optional<std::uint32_t> id) const;
    // False, changing nothing, when a layer of the same window is there already.
    bool insert(Layer layer);
    // Takes out every layer of the window; false when there is none or only one layer is left.
    bool remove(std::uint32_t id);

    bool isEmpty() const { return m_layers.empty(); }
    std::optional<QRectF> unionRect() const;
    std::vector<WindowComposite::Layer> renderLayers() const;
    std::vector<Layer> windowLayers() const;
    // At least two layers, one of them a window: then a window can be taken away.
    bool hasRemovableWindows() const;

    bool operator==(const CaptureComposition&) const = default;

private:
    std::vector<Layer> m_layers;
};

} // namespace tulvo
