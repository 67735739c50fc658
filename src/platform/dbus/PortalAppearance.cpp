#include "platform/dbus/PortalAppearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tulvo::portal_appearance_detail {

// Long enough for a running portal, short enough not to stall the interface when none answers.
constexpr int kPortalTimeoutMs = 250;

// The portal's reply to `method`; an error reply or none when it did not answer in time.
QDBusMessage callPortal(QDBusConnection& bus, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), method);
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    return bus.call(call, QDBus::Block, kPortalTimeoutMs);
}

} // namespace tulvo::portal_appearance_detail

namespace tulvo::PortalAppearance {

std::optional<ColorSchemePreference> preferenceFromPortalValue(const QVariant& value)
{
    QVariant current = value;
    // ReadOne wraps the value in one variant, the older Read in two.
    for (int depth = 0; depth < 3 && current.canConvert<QDBusVariant>() &&
                        current.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        current = current.value<QDBusVariant>().variant();
    switch (current.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: break;
    default: return std::nullopt;
    }
    switch (current.toLongLong()) {
    case 0: return ColorSchemePreference::noPreference;
    case 1: return ColorSchemePreference::preferDark;
    case 2: return ColorSchemePreference::preferLight;
    default: return std::nullopt;
    }
}

std::optional<ColorSchemePreference> readPreference()
{
    // The bus library expects an application object; before one exists the palette decides.
    if (!QCoreApplication::instance()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return readPreference(bus);
}

std::optional<ColorSchemePreference> readPreference(QDBusConnection& bus)
{
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage reply = portal_appearance_detail::callPortal(bus, QStringLiteral("ReadOne"));
    // Portals older than ReadOne only have Read. A portal that did not answer is not asked again,
    // so that a read never waits for it twice.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
        reply = portal_appearance_detail::callPortal(bus, QStringLiteral("Read"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return preferenceFromPortalValue(reply.arguments().constFirst());
}

} // namespace tulvo::PortalAppearance
