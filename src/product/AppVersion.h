#pragma once

// The version text shown to people, from the version and build number this program was built with.

#include <QString>

#include <optional>

namespace tulvo::AppVersion {

// The short version ("0.1.0"); nothing when the build did not name one.
std::optional<QString> shortVersion();
// The build number ("1"); nothing when the build did not name one.
std::optional<QString> buildNumber();

// "<version> (<build>)", each missing value shown as "—".
QString displayString();
QString displayString(const std::optional<QString>& shortVersion, const std::optional<QString>& buildNumber);

} // namespace tulvo::AppVersion
