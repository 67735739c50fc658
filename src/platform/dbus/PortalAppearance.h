#pragma once

// The colour-scheme preference from the freedesktop settings portal (org.freedesktop.appearance /
// color-scheme: 1 prefers dark, 2 prefers light, 0 has no preference), asked over the session bus
// with a short time-out.

#include "platform/AppearancePreference.h"

#include <QVariant>

class QDBusConnection;

#include <optional>

namespace tulvo::PortalAppearance {

// Asks the settings portal on the session bus; nothing without an application object, a bus or a
// portal that answers in time.
std::optional<ColorSchemePreference> readPreference();
// The same over `bus`.
std::optional<ColorSchemePreference> readPreference(QDBusConnection& bus);
// The preference in a portal reply value (a number, possibly inside one or two variants); nothing for
// anything else.
std::optional<ColorSchemePreference> preferenceFromPortalValue(const QVariant& value);

} // namespace tulvo::PortalAppearance
