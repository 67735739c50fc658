#include "captureview/QtScreenListing.h"

#include <QGuiApplication>
#include <QScreen>

namespace tulvo {

std::vector<ListedScreen> QtScreenListing::screens() const
{
    std::vector<ListedScreen> listed;
    for (const QScreen* screen : QGuiApplication::screens())
        listed.push_back({QRectF(screen->geometry()), screen->devicePixelRatio()});
    return listed;
}

std::optional<double> QtScreenListing::primaryScale() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return primary->devicePixelRatio();
}

} // namespace tulvo
