#include "translationcardview/CardDesktop.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tulvo {

std::vector<CardScreen> QtCardDesktop::screens() const
{
    std::vector<CardScreen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) result.push_back({primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) result.push_back({screen->geometry(), screen->availableGeometry()});
    return result;
}

QPointF QtCardDesktop::pointer() const
{
    return QCursor::pos();
}

bool QtCardDesktop::ownWindowActive() const
{
    return QApplication::activeWindow() != nullptr || QApplication::activePopupWidget() != nullptr;
}

} // namespace tulvo
