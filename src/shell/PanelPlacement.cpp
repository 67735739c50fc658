#include "shell/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

PanelRect PanelRect::intersected(const PanelRect& other) const
{
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::max(minY(), other.minY());
    const double top = std::min(maxY(), other.maxY());
    if (right <= left || top <= bottom) return {};
    return {left, bottom, right - left, top - bottom};
}

namespace panel_placement {

namespace {

// The pointer test of a screen whose y grows upwards: the left and top edges belong to the screen,
// the right and bottom edges to its neighbours.
bool holdsPointer(const PanelRect& frame, PanelPoint point)
{
    return point.x >= frame.minX() && point.x < frame.maxX() && point.y > frame.minY() &&
           point.y <= frame.maxY();
}

const PanelScreen* screenAt(const ScreenLayout& layout, std::optional<std::size_t> index)
{
    if (!index || *index >= layout.screens.size()) return nullptr;
    return &layout.screens[*index];
}

// The screen under the pointer, else the main screen.
const PanelScreen* pointerOrMainScreen(const ScreenLayout& layout)
{
    if (const auto* screen = screenAt(layout, screenUnderPointer(layout))) return screen;
    return screenAt(layout, layout.mainScreen);
}

PanelPoint centredOn(const PanelScreen& screen, PanelSize size)
{
    return clampedToVisibleFrame(centredOrigin(screen, size), size, screen.visibleFrame);
}

} // namespace

double roundPoint(double value)
{
    return std::round(value);
}

std::optional<std::size_t> screenUnderPointer(const ScreenLayout& layout)
{
    for (std::size_t i = 0; i < layout.screens.size(); ++i) {
        if (holdsPointer(layout.screens[i].frame, layout.pointer)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> primaryScreen(const ScreenLayout& layout)
{
    for (std::size_t i = 0; i < layout.screens.size(); ++i) {
        if (layout.screens[i].frame.origin() == PanelPoint{0, 0}) return i;
    }
    if (layout.screens.empty()) return std::nullopt;
    return 0;
}

PanelRect barTargetFrame(const ScreenLayout& layout, std::optional<std::size_t> preferred, double barHeight,
                         bool topBar)
{
    const PanelScreen* screen = screenAt(layout, preferred);
    if (!screen) screen = screenAt(layout, screenUnderPointer(layout));
    if (!screen) screen = screenAt(layout, layout.mainScreen);
    if (!screen && !layout.screens.empty()) screen = &layout.screens.front();
    if (!screen) return {};
    const PanelRect& visible = screen->visibleFrame;
    double height = std::clamp(barHeight, kBarHeightRange.lower, kBarHeightRange.upper);
    height = roundPoint(std::min(height, visible.height - kRoomAboveBar - kBarMargin));
    const double y = topBar ? screen->frame.maxY() - screen->topSafeAreaInset - kBarMargin - height
                            : visible.minY() + kBarMargin;
    return {visible.minX() + kBarMargin, y, visible.width - 2 * kBarMargin, height};
}

PanelPoint centredOrigin(const PanelScreen& screen, PanelSize size)
{
    const PanelRect& visible = screen.visibleFrame;
    return {visible.midX() - size.width / 2,
            visible.midY() - size.height / 2 + visible.height * kCentredUpwardShare};
}

PanelPoint clampedToVisibleFrame(PanelPoint origin, PanelSize size, const PanelRect& visible)
{
    // Lower bounds first, then upper ones: what does not fit keeps its left and top edges visible.
    double x = std::max(origin.x, visible.minX());
    x = std::min(x, std::max(visible.minX(), visible.maxX() - size.width));
    double y = std::max(origin.y, visible.minY());
    y = std::min(y, visible.maxY() - size.height);
    return {x, y};
}

std::optional<PanelPoint> nearPointerOrigin(const ScreenLayout& layout, PanelSize size)
{
    const PanelScreen* screen = pointerOrMainScreen(layout);
    if (!screen) return std::nullopt;
    const PanelRect& visible = screen->visibleFrame;
    const PanelPoint pointer = layout.pointer;
    double x = pointer.x + kPointerOffset;
    if (x + size.width > visible.maxX()) x = pointer.x - kPointerOffset - size.width;
    const double y = pointer.y - kPointerOffset - size.height;
    return clampedToVisibleFrame({x, y}, size, visible);
}

bool frameIsGrabbable(const ScreenLayout& layout, const PanelRect& frame)
{
    return std::ranges::any_of(layout.screens, [&](const PanelScreen& screen) {
        const PanelRect common = screen.visibleFrame.intersected(frame);
        return common.width >= kGrabbableSide && common.height >= kGrabbableSide;
    });
}

std::optional<PanelPoint> lastPositionOrigin(const ScreenLayout& layout, const PanelSettings& settings,
                                             PanelSize size)
{
    if (settings.windowOriginX && settings.windowOriginY) {
        const PanelRect frame{*settings.windowOriginX, *settings.windowOriginY, size.width, size.height};
        if (frameIsGrabbable(layout, frame)) {
            // The screen that holds most of the panel keeps all of it, so no part is left where a
            // removed or rearranged screen used to be.
            const PanelScreen* best = nullptr;
            double bestArea = -1;
            for (const PanelScreen& screen : layout.screens) {
                const PanelRect common = screen.visibleFrame.intersected(frame);
                const double area = common.width * common.height;
                if (area > bestArea) {
                    best = &screen;
                    bestArea = area;
                }
            }
            return clampedToVisibleFrame(frame.origin(), size, best->visibleFrame);
        }
    }
    const PanelScreen* screen = pointerOrMainScreen(layout);
    if (!screen) return std::nullopt;
    return centredOn(*screen, size);
}

std::optional<PanelPoint> windowOrigin(const ScreenLayout& layout, const PanelSettings& settings,
                                       PanelSize size)
{
    std::optional<std::size_t> index;
    switch (settings.openWindowPosition) {
    case OpenWindowPosition::activeScreenCenter: index = screenUnderPointer(layout); break;
    case OpenWindowPosition::mainScreenCenter: index = primaryScreen(layout); break;
    case OpenWindowPosition::nearMouse: return nearPointerOrigin(layout, size);
    case OpenWindowPosition::lastPosition: return lastPositionOrigin(layout, settings, size);
    }
    const PanelScreen* screen = screenAt(layout, index);
    if (!screen) screen = screenAt(layout, layout.mainScreen);
    if (!screen) return std::nullopt;
    return centredOn(*screen, size);
}

PanelSize minimumSize(bool previewVisible)
{
    return previewVisible ? kMinimumSizePreviewShown : kMinimumSizePreviewHidden;
}

PanelSize raisedSize(const PanelSettings& settings)
{
    const PanelSize minimum = minimumSize(settings.previewVisible);
    return {std::max(settings.windowWidth, minimum.width), std::max(settings.windowHeight, minimum.height)};
}

PanelSize openingSize(const PanelSettings& settings)
{
    const PanelSize raised = raisedSize(settings);
    return {roundPoint(raised.width), roundPoint(raised.height)};
}

std::optional<PanelSize> savedSize(PanelSize contentSize)
{
    if (!(contentSize.width > 0) || !(contentSize.height > 0)) return std::nullopt;
    return PanelSize{
        std::clamp(roundPoint(contentSize.width), kSavedWidthRange.lower, kSavedWidthRange.upper),
        std::clamp(roundPoint(contentSize.height), kSavedHeightRange.lower, kSavedHeightRange.upper)};
}

PanelSize previewToggleSize(const PanelSettings& settings)
{
    const double width =
        settings.previewVisible ? kPreviewWidthFactor * settings.listWidth : settings.listWidth;
    const PanelSize minimum = minimumSize(settings.previewVisible);
    return {std::clamp(std::max(width, minimum.width), kSavedWidthRange.lower, kSavedWidthRange.upper),
            std::clamp(std::max(settings.windowHeight, minimum.height), kSavedHeightRange.lower,
                       kSavedHeightRange.upper)};
}

double pulledBackX(const PanelRect& frame, const PanelRect& visible)
{
    return std::min(std::max(frame.x, visible.minX()),
                    std::max(visible.minX(), visible.maxX() - frame.width));
}

bool sizeDiffers(PanelSize a, PanelSize b)
{
    return std::abs(a.width - b.width) > kSizeTolerance || std::abs(a.height - b.height) > kSizeTolerance;
}

} // namespace panel_placement

} // namespace tulvo
