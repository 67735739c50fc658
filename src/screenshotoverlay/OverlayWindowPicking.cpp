#include "screenshotoverlay/OverlayWindowPicking.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

OverlayWindowPicking::OverlayWindowPicking(PickableWindowList::Context context, double scale)
    : m_context(std::move(context)), m_scale(scale > 0 ? scale : 1.0)
{
}

void OverlayWindowPicking::addImages(const std::map<std::uint32_t, QImage>& images, bool replace)
{
    for (const auto& [id, image] : images) {
        if (replace)
            m_images[id] = image;
        else
            m_images.emplace(id, image);
    }
}

void OverlayWindowPicking::addTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    for (const auto& [id, trim] : trims)
        m_trims[id] = trim;
}

void OverlayWindowPicking::snapshot(const WindowList& windows)
{
    m_windows = PickableWindowList::pickableWindows(windows, m_context);
    m_untightened.clear();
    for (const PickableWindow& window : m_windows)
        m_untightened.push_back(window.rect);
    tighten();
}

void OverlayWindowPicking::tighten()
{
    if (m_trims.empty()) return;
    for (std::size_t index = 0; index < m_windows.size(); ++index) {
        PickableWindow& window = m_windows[index];
        const auto image = m_images.find(window.id);
        const auto trim = m_trims.find(window.id);
        if (image == m_images.end() || trim == m_trims.end()) continue;
        const QRectF base = m_untightened[index];
        const bool matches = std::abs(base.width() - image->second.width() / m_scale) <= kPictureMatchSlack &&
                             std::abs(base.height() - image->second.height() / m_scale) <= kPictureMatchSlack;
        if (!matches) continue;
        const QRect box = trim->second.box;
        const QRectF tightened(base.x() + box.x() / m_scale, base.y() + box.y() / m_scale,
                               box.width() / m_scale, box.height() / m_scale);
        if (tightened == window.rect) continue;
        window.rect = tightened;
        if (m_hoveredID == window.id && m_hoveredRect) m_hoveredRect = tightened;
    }
}

std::optional<WindowPick> OverlayWindowPicking::pick(std::optional<std::uint32_t> windowID) const
{
    if (!windowID) return std::nullopt;
    const auto found = std::ranges::find(m_windows, *windowID, &PickableWindow::id);
    if (found == m_windows.end()) return std::nullopt;
    return WindowPick{.id = found->id,
                      .rect = found->rect,
                      .fullRect = found->fullRect,
                      .z = static_cast<int>(found - m_windows.begin())};
}

const PickableWindow* OverlayWindowPicking::windowAt(QPointF local) const
{
    const auto found = std::ranges::find_if(
        m_windows, [&](const PickableWindow& window) { return window.rect.contains(local); });
    return found == m_windows.end() ? nullptr : &*found;
}

void OverlayWindowPicking::hoverAt(QPointF local)
{
    if (const PickableWindow* window = windowAt(local))
        hover(window->rect, window->id);
    else
        clearHover();
}

void OverlayWindowPicking::hover(std::optional<QRectF> rect, std::optional<std::uint32_t> id)
{
    m_hoveredID = id;
    m_hoveredRect = rect;
}

} // namespace tulvo
