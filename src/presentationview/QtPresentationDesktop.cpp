#include "presentationview/QtPresentationDesktop.h"

#include "platform/SyntheticEvents.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tulvo::presentationview {

QtPresentationDesktop::QtPresentationDesktop(GrabbedDisplays displays, PressWatch presses)
    : m_displays(std::move(displays)), m_presses(std::move(presses))
{
    m_connections.push_back(
        QObject::connect(qApp, &QGuiApplication::screenAdded, [this](QScreen*) { screensChanged(); }));
    m_connections.push_back(
        QObject::connect(qApp, &QGuiApplication::screenRemoved, [this](QScreen*) { screensChanged(); }));
    m_connections.push_back(QObject::connect(qApp, &QGuiApplication::primaryScreenChanged,
                                             [this](QScreen*) { screensChanged(); }));
    watchScreens();
}

QtPresentationDesktop::~QtPresentationDesktop()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    for (const QMetaObject::Connection& connection : m_screenConnections)
        QObject::disconnect(connection);
}

void QtPresentationDesktop::watchScreens()
{
    for (const QMetaObject::Connection& connection : m_screenConnections)
        QObject::disconnect(connection);
    m_screenConnections.clear();
    for (QScreen* screen : QGuiApplication::screens()) {
        m_screenConnections.push_back(
            QObject::connect(screen, &QScreen::geometryChanged, [this](const QRect&) { screensChanged(); }));
        m_screenConnections.push_back(QObject::connect(screen, &QScreen::availableGeometryChanged,
                                                       [this](const QRect&) { screensChanged(); }));
    }
}

void QtPresentationDesktop::screensChanged()
{
    m_grabbed.reset();
    // A new screen's changes are heard too.
    watchScreens();
    m_changed.notify();
}

PresentationDisplayID QtPresentationDesktop::displayID(const QString& name, const QRect& pixelFrame,
                                                       int position,
                                                       const std::vector<CaptureScreen>& grabbed)
{
    if (!name.isEmpty()) {
        for (const CaptureScreen& display : grabbed)
            if (display.name == name) return display.displayID;
    }
    for (const CaptureScreen& display : grabbed)
        if (display.pixelFrame == pixelFrame) return display.displayID;
    return static_cast<PresentationDisplayID>(position + 1);
}

std::vector<PresentationScreen> QtPresentationDesktop::screens() const
{
    if (!m_grabbed) m_grabbed = m_displays ? m_displays() : std::vector<CaptureScreen>{};
    const QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<PresentationScreen> result;
    const auto add = [&](QScreen* screen, int position) {
        const double scale = screen->devicePixelRatio();
        const QRect frame = screen->geometry();
        const QRect pixels(frame.topLeft(), QSize(static_cast<int>(std::lround(frame.width() * scale)),
                                                  static_cast<int>(std::lround(frame.height() * scale))));
        result.push_back({displayID(screen->name(), pixels, position, *m_grabbed), frame,
                          screen->availableGeometry(), scale});
    };
    if (primary) add(primary, static_cast<int>(all.indexOf(primary)));
    for (int i = 0; i < all.size(); ++i)
        if (all[i] != primary) add(all[i], i);
    return result;
}

QPoint QtPresentationDesktop::pointerLocation() const
{
    return QCursor::pos();
}

std::uint64_t QtPresentationDesktop::keyFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) flags |= KeyFlags::shift;
    if (modifiers.testFlag(Qt::ControlModifier)) flags |= KeyFlags::command;
    if (modifiers.testFlag(Qt::AltModifier)) flags |= KeyFlags::option;
    if (modifiers.testFlag(Qt::MetaModifier)) flags |= KeyFlags::control;
    return flags;
}

std::uint64_t QtPresentationDesktop::modifierFlags() const
{
    return keyFlags(QGuiApplication::queryKeyboardModifiers());
}

Subscription QtPresentationDesktop::observeScreenChanges(std::function<void()> changed)
{
    return m_changed.subscribe(std::move(changed));
}

std::optional<Subscription>
QtPresentationDesktop::watchPointerPresses(std::function<void(Press press)> pressed)
{
    if (!m_presses) return std::nullopt;
    return m_presses(std::move(pressed));
}

} // namespace tulvo::presentationview
