#include "pinlink/PinnedWebPageRules.h"

#include <unistd.h>

namespace tulvo::PinnedWebPageRules {

bool isLoadable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool canStartWebEngine(bool runsAsRoot, const QProcessEnvironment& environment)
{
    if (!runsAsRoot) return true;
    const QString disabled = environment.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    if (!disabled.isEmpty() && disabled != u"0") return true;
    const QStringList flags =
        environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).split(u' ', Qt::SkipEmptyParts);
    return flags.contains(QStringLiteral("--no-sandbox"));
}

bool canStartWebEngine()
{
    return canStartWebEngine(::geteuid() == 0, QProcessEnvironment::systemEnvironment());
}

} // namespace tulvo::PinnedWebPageRules
