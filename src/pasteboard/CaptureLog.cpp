#include "pasteboard/CaptureLog.h"

#include "core/ClipKind.h"

namespace tulvo {

Q_LOGGING_CATEGORY(captureLog, "tulvo.capture")

namespace CaptureLog {

namespace {

// "kind=<kind> subkind=<subkind> bytes=<size>": what a line may say of a capture.
QString describe(const CapturedClip& clip)
{
    return QStringLiteral("kind=") + rawName(clip.kind) + QStringLiteral(" subkind=") +
           rawName(clip.subkind) + QStringLiteral(" bytes=") + QString::number(clip.totalBytes);
}

void warn(const QString& line)
{
    // Through "%s", so the line is never read as a format.
    qCWarning(captureLog, "%s", qUtf8Printable(line));
}

} // namespace

QString refusedLine(const CapturedClip& clip, const StoreFailure& failure)
{
    return QStringLiteral("capture not stored: ") + describe(clip) + QStringLiteral(" error=") +
           failure.description();
}

void refused(const CapturedClip& clip, const StoreFailure& failure)
{
    warn(refusedLine(clip, failure));
}

QString droppedLine(const CapturedClip& clip, const QString& reason)
{
    return QStringLiteral("pending capture dropped: ") + describe(clip) + QStringLiteral(" reason=") + reason;
}

void dropped(const CapturedClip& clip, const QString& reason)
{
    warn(droppedLine(clip, reason));
}

QString storedAfterRetryLine(const CapturedClip& clip)
{
    return QStringLiteral("capture stored after a retry: ") + describe(clip);
}

void storedAfterRetry(const CapturedClip& clip)
{
    qCInfo(captureLog, "%s", qUtf8Printable(storedAfterRetryLine(clip)));
}

QString unreadableLine(const RawPasteboard& raw)
{
    return QStringLiteral("copy not stored: nothing readable, types=") +
           QString::number(raw.representations.size());
}

void unreadable(const RawPasteboard& raw)
{
    warn(unreadableLine(raw));
}

} // namespace CaptureLog

} // namespace tulvo
