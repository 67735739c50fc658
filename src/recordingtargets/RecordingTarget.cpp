#include "recordingtargets/RecordingTarget.h"

#include "platform/DisplayCapturing.h"
#include "platform/WindowListing.h"
#include "recordingtypes/RecordingGeometry.h"

#include <QPointF>

#include <ranges>

namespace tulvo {

namespace {

// Whether `point` lies in `frame`, its top and left edges included and its bottom and right ones
// not, so a point on the edge between two side-by-side displays belongs to one of them only.
bool holds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
           point.y() < frame.bottom();
}

double nativeScaleOf(const CaptureScreen& screen, double fallback)
{
    if (screen.frame.width() <= 0) return fallback;
    const double ratio = double(screen.pixelFrame.width()) / double(screen.frame.width());
    return ratio > 0 ? ratio : fallback;
}

// The display an area is recorded on: the one holding its centre, else the first it overlaps.
const CaptureScreen* screenFor(const QRectF& area, const std::vector<CaptureScreen>& screens)
{
    const QPointF centre = area.center();
    for (const CaptureScreen& screen : screens)
        if (holds(QRectF(screen.frame), centre)) return &screen;
    for (const CaptureScreen& screen : screens)
        if (QRectF(screen.frame).intersects(area)) return &screen;
    return nullptr;
}

struct Placement {
    std::uint32_t displayID = 0;
    double scale = 1.0;
    QRectF sourceRect;
    QRectF screenRect;
};

std::optional<Placement> place(const QRectF& globalRect, DisplayCapturing& displays)
{
    if (globalRect.isEmpty()) return std::nullopt; // nothing to record (also NaN sizes)
    const QRectF integral = QRectF(globalRect.toAlignedRect());
    const std::vector<CaptureScreen> screens = displays.screens();
    const CaptureScreen* screen = screenFor(integral, screens);
    if (!screen) return std::nullopt;
    return Placement{.displayID = screen->displayID,
                     .scale = nativeScaleOf(*screen, screen->scale),
                     .sourceRect = RecordingGeometry::sourceRect(integral, QRectF(screen->frame)),
                     .screenRect = integral};
}

} // namespace

std::optional<RecordingTarget> RecordingTarget::displayUnderCursor(DisplayCapturing& displays)
{
    const std::optional<CaptureScreen> screen = screenUnder(displays.screens(), displays.pointerLocation());
    if (!screen) return std::nullopt;
    return RecordingTarget(Display{.id = screen->displayID,
                                   .scale = nativeScaleOf(*screen, screen->scale),
                                   .sourceRect = std::nullopt,
                                   .screenRect = QRectF(screen->frame)});
}

std::optional<RecordingTarget> RecordingTarget::region(const QRectF& globalRect, DisplayCapturing& displays)
{
    const std::optional<Placement> placed = place(globalRect, displays);
    if (!placed) return std::nullopt;
    return RecordingTarget(Display{.id = placed->displayID,
                                   .scale = placed->scale,
                                   .sourceRect = placed->sourceRect,
                                   .screenRect = placed->screenRect});
}

std::optional<RecordingTarget> RecordingTarget::window(std::uint32_t id, const QRectF& globalRect,
                                                       DisplayCapturing& displays)
{
    const std::optional<Placement> placed = place(globalRect, displays);
    if (!placed) return std::nullopt;
    return RecordingTarget(Window{.id = id,
                                  .scale = placed->scale,
                                  .displayID = placed->displayID,
                                  .sourceRect = placed->sourceRect,
                                  .screenRect = placed->screenRect});
}

std::optional<QRectF> RecordingTarget::windowScreenRect(std::uint32_t id, WindowListing& windows)
{
    // The window list shares the desktop's coordinates, so its bounds need no conversion.
    for (const WindowDescription& window : windows.onScreenWindows())
        if (window.number == std::int64_t{id}) return window.bounds;
    return std::nullopt;
}

double RecordingTarget::nativeScale(std::uint32_t displayID, double fallback,
                                    const std::vector<CaptureScreen>& screens)
{
    const auto found = std::ranges::find(screens, displayID, &CaptureScreen::displayID);
    return found == screens.end() ? fallback : nativeScaleOf(*found, fallback);
}

RecordingTarget RecordingTarget::overridingScale(double scale) const
{
    RecordingTarget changed = *this;
    std::visit([scale](auto& target) { target.scale = scale; }, changed.m_case);
    return changed;
}

RecordingTarget RecordingTarget::repositioned(const QRectF& sourceRect, const QRectF& screenRect) const
{
    RecordingTarget changed = *this;
    std::visit(
        [&](auto& target) {
            target.sourceRect = sourceRect;
            target.screenRect = screenRect;
        },
        changed.m_case);
    return changed;
}

QRectF RecordingTarget::screenRect() const
{
    return std::visit([](const auto& target) { return target.screenRect; }, m_case);
}

std::uint32_t RecordingTarget::displayID() const
{
    if (const auto* window = std::get_if<Window>(&m_case)) return window->displayID;
    return std::get<Display>(m_case).id;
}

double RecordingTarget::scale() const
{
    return std::visit([](const auto& target) { return target.scale; }, m_case);
}

bool RecordingTarget::isMovableRegion() const
{
    const auto* display = std::get_if<Display>(&m_case);
    return display && display->sourceRect.has_value();
}

} // namespace tulvo
