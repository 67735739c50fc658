#include "platform/DisplayCapturing.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tulvo {

std::optional<CapturedDisplay> DisplayCapturing::capture(const CaptureScreen& screen)
{
    auto grabs = grab({screen});
    if (grabs.empty()) return std::nullopt;
    return std::move(grabs.front().capture);
}

std::vector<CapturedDisplay> DisplayCapturing::captureAllScreens()
{
    const auto targets = screens();
    std::vector<CapturedDisplay> captures;
    if (targets.empty()) return captures;
    for (auto& grabbed : grab(targets)) {
        if (grabbed.capture) captures.push_back(std::move(*grabbed.capture));
    }
    return captures;
}

std::optional<CapturedDisplay> DisplayCapturing::captureScreenUnderCursor()
{
    const auto screen = screenUnder(screens(), pointerLocation());
    if (!screen) return std::nullopt;
    return capture(*screen);
}

std::optional<CaptureScreen> screenUnder(const std::vector<CaptureScreen>& screens,
                                         const std::optional<QPoint>& pointer)
{
    if (screens.empty()) return std::nullopt;
    if (pointer) {
        const auto under = std::ranges::find_if(
            screens, [&](const CaptureScreen& screen) { return screen.pixelFrame.contains(*pointer); });
        if (under != screens.end()) return *under;
    }
    const auto primary = std::ranges::find_if(screens, &CaptureScreen::primary);
    return primary != screens.end() ? *primary : screens.front();
}

CapturedDisplay capturedDisplay(QImage image, const CaptureScreen& screen)
{
    const int pointWidth = screen.frame.width();
    const double scale = pointWidth > 0 ? double(image.width()) / pointWidth : screen.scale;
    return CapturedDisplay{.image = std::move(image), .screen = screen, .scale = scale};
}

QString displayGrabLine(const std::vector<CaptureScreen>& targets, const std::vector<DisplayGrab>& grabs)
{
    QStringList items;
    const auto count = std::min(targets.size(), grabs.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto whole = static_cast<long long>(std::trunc(std::max(0.0, grabs[i].milliseconds)));
        items << QStringLiteral("%1=%2ms%3")
                     .arg(targets[i].displayID)
                     .arg(whole)
                     .arg(grabs[i].capture ? QString() : QStringLiteral("(failed)"));
    }
    return QStringLiteral("display grab: ") + items.join(QLatin1Char(' '));
}

} // namespace tulvo
