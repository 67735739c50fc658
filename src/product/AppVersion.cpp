#include "product/AppVersion.h"

namespace tulvo::app_version_detail {

std::optional<QString> nonEmpty(const char* value)
{
    const QString text = QString::fromUtf8(value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace tulvo::app_version_detail

namespace tulvo::AppVersion {

std::optional<QString> shortVersion()
{
#ifdef TULVO_VERSION
    return app_version_detail::nonEmpty(TULVO_VERSION);
#else
    return std::nullopt;
#endif
}

std::optional<QString> buildNumber()
{
#ifdef TULVO_BUILD_NUMBER
    return app_version_detail::nonEmpty(TULVO_BUILD_NUMBER);
#else
    return std::nullopt;
#endif
}

QString displayString()
{
    return displayString(shortVersion(), buildNumber());
}

QString displayString(const std::optional<QString>& shortVersion, const std::optional<QString>& buildNumber)
{
    const QString missing = QStringLiteral("—");
    return shortVersion.value_or(missing) + QStringLiteral(" (") + buildNumber.value_or(missing) + u')';
}

} // namespace tulvo::AppVersion
