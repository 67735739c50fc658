#include "platform/dbus/PortalColorSchemeWatcher.h"

#include "platform/dbus/PortalAppearance.h"

#include <QCoreApplication>

namespace tulvo::portal_color_scheme_detail {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearanceNamespace = "org.freedesktop.appearance";
constexpr auto kColorSchemeKey = "color-scheme";

} // namespace tulvo::portal_color_scheme_detail

namespace tulvo {

PortalColorSchemeWatcher::PortalColorSchemeWatcher(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

PortalColorSchemeWatcher::~PortalColorSchemeWatcher()
{
    stop();
}

void PortalColorSchemeWatcher::start(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
    // The bus library expects an application object; without one there is no desktop to ask.
    if (!QCoreApplication::instance()) return;
    if (!m_bus) m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected()) return;
    // The bus library finds the slot's argument types by name: the variant's must be known first.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before reading, so a change between the two is not lost.
    if (!m_subscribed)
        m_subscribed = m_bus->connect(QString::fromLatin1(portal_color_scheme_detail::kPortalService),
                                      QString::fromLatin1(portal_color_scheme_detail::kPortalPath),
                                      QString::fromLatin1(portal_color_scheme_detail::kSettingsInterface),
                                      QStringLiteral("SettingChanged"), this,
                                      SLOT(settingChanged(QString, QString, QDBusVariant)));
    m_preference = PortalAppearance::readPreference(*m_bus);
}

void PortalColorSchemeWatcher::stop()
{
    m_onChange = {};
    if (!m_subscribed) return;
    m_bus->disconnect(QString::fromLatin1(portal_color_scheme_detail::kPortalService),
                      QString::fromLatin1(portal_color_scheme_detail::kPortalPath),
                      QString::fromLatin1(portal_color_scheme_detail::kSettingsInterface),
                      QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
    m_subscribed = false;
}

void PortalColorSchemeWatcher::settingChanged(const QString& nameSpace, const QString& key,
                                              const QDBusVariant& value)
{
    if (nameSpace != QLatin1String(portal_color_scheme_detail::kAppearanceNamespace) ||
        key != QLatin1String(portal_color_scheme_detail::kColorSchemeKey))
        return;
    // A value outside the portal's three means no preference we know of: the palette decides.
    const std::optional<ColorSchemePreference> preference =
        PortalAppearance::preferenceFromPortalValue(QVariant::fromValue(value));
    if (preference == m_preference) return;
    m_preference = preference;
    if (m_onChange) m_onChange();
}

} // namespace tulvo
