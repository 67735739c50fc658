#pragma once

// The desktop's colour-scheme preference from the freedesktop settings portal: read when started,
// then followed through the portal's SettingChanged signal (namespace org.freedesktop.appearance,
// key color-scheme). Only the portal's own signals are taken: the subscription names the portal's
// bus name, so another client of the bus cannot change the preference. Without a bus or a portal
// there is no preference (the application's palette then decides), and a portal that comes later is
// followed from its first change on.
//
// Main thread.

#include "platform/ColorSchemeWatching.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

class PortalColorSchemeWatcher final : public QObject, public ColorSchemeWatching {
    Q_OBJECT

public:
    // Over the session bus, or over `bus` when given.
    explicit PortalColorSchemeWatcher(std::optional<QDBusConnection> bus = std::nullopt,
                                      QObject* parent = nullptr);
    ~PortalColorSchemeWatcher() override;

    PortalColorSchemeWatcher(const PortalColorSchemeWatcher&) = delete;
    PortalColorSchemeWatcher& operator=(const PortalColorSchemeWatcher&) = delete;

    void start(std::function<void()> onChange) override;
    void stop() override;
    std::optional<ColorSchemePreference> preference() const override { return m_preference; }

private Q_SLOTS:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    std::optional<QDBusConnection> m_bus;
    std::optional<ColorSchemePreference> m_preference;
    std::function<void()> m_onChange;
    bool m_subscribed = false;
};

} // namespace tulvo
