#include "shell/ScreenCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tulvo::screen_coordinates {

PanelRect fromQt(const QRectF& rect, const QRectF& primary)
{
    return {rect.x() - primary.x(), primary.bottom() - rect.bottom(), rect.width(), rect.height()};
}

QRectF toQt(const PanelRect& rect, const QRectF& primary)
{
    return {rect.x + primary.x(), primary.bottom() - rect.maxY(), rect.width, rect.height};
}

PanelPoint fromQt(const QPointF& point, const QRectF& primary)
{
    return {point.x() - primary.x(), primary.bottom() - point.y()};
}

QPointF toQt(const PanelPoint& point, const QRectF& primary)
{
    return {point.x + primary.x(), primary.bottom() - point.y};
}

QRectF primaryGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QRectF(primary->geometry()) : QRectF();
}

ScreenLayout currentLayout()
{
    ScreenLayout layout;
    const QRectF primary = primaryGeometry();
    const auto screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        layout.screens.push_back({fromQt(QRectF(screen->geometry()), primary),
                                  fromQt(QRectF(screen->availableGeometry()), primary), 0});
        if (screen == QGuiApplication::primaryScreen()) layout.mainScreen = static_cast<std::size_t>(i);
    }
    // A pixel's top-left corner in Qt is the top edge of that pixel here: the pointer stands for the
    // pixel it is over.
    layout.pointer = fromQt(QPointF(QCursor::pos()), primary);
    return layout;
}

std::optional<std::size_t> indexOf(const QScreen* screen)
{
    const auto screens = QGuiApplication::screens();
    const auto position = screens.indexOf(const_cast<QScreen*>(screen));
    if (position < 0) return std::nullopt;
    return static_cast<std::size_t>(position);
}

} // namespace tulvo::screen_coordinates
