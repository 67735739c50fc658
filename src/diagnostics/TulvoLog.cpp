#include "diagnostics/TulvoLog.h"

#include <cstdio>
#include <mutex>

namespace tulvo::tulvo_log_detail {

std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

TulvoLog::Sink& currentSink()
{
    static TulvoLog::Sink sink;
    return sink;
}

void emitLine(const QString& line)
{
    TulvoLog::Sink sink;
    {
        const std::lock_guard guard(sinkLock());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

} // namespace tulvo::tulvo_log_detail

namespace tulvo::TulvoLog {

void setSink(Sink sink)
{
    const std::lock_guard guard(tulvo_log_detail::sinkLock());
    tulvo_log_detail::currentSink() = std::move(sink);
}

void paste(const QString& message)
{
    tulvo_log_detail::emitLine(QStringLiteral("[Tulvo][Paste] ") + message);
}

void key(const QString& message)
{
    tulvo_log_detail::emitLine(QStringLiteral("[Tulvo][Key] ") + message);
}

void app(const QString& message)
{
    tulvo_log_detail::emitLine(QStringLiteral("[Tulvo][App] ") + message);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void plain(const QString& line)
{
    tulvo_log_detail::emitLine(line);
}

QString runningAppDescription(const std::optional<RunningApplication>& app, ApplicationControl& control)
{
    if (!app) return QStringLiteral("nil");
    const QString question = QStringLiteral("?");
    return app->name.value_or(question) + QStringLiteral(" (") + app->bundleID.value_or(question) +
           QStringLiteral(") pid=") + QString::number(app->processID) + QStringLiteral(" active=") +
           boolText(control.isActive(*app)) + QStringLiteral(" terminated=") +
           boolText(control.isTerminated(*app));
}

} // namespace tulvo::TulvoLog
