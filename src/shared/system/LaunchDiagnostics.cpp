#include "shared/system/LaunchDiagnostics.h"

#include <cstdio>
#include <mutex>

namespace tulvo::LaunchDiagnostics {

void log(const QString& message)
{
    static std::mutex lock;
    const QByteArray bytes = message.toUtf8() + '\n';
    const std::lock_guard guard(lock);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

void log(const QString& tag, const QString& message)
{
    log(QStringLiteral("[") + tag + QStringLiteral("] ") + message);
}

} // namespace tulvo::LaunchDiagnostics
