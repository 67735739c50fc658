#include "pasteboard/CaptureLog.h"

#include "core/ClipKind.h"

namespace tulvo {

Q_LOGGING_CATEGORY(captureLog, "tulvo.capture")

namespace CaptureLog {

QString refusedLine(const CapturedClip& clip, const StoreFailure& failure)
{
    return QStringLiteral("capture not stored: kind=") + rawName(clip.kind) + QStringLiteral(" subkind=") +
           rawName(clip.subkind) + QStringLiteral(" bytes=") + QString::number(clip.totalBytes) +
           QStringLiteral(" error=") + failure.description();
}

void refused(const CapturedClip& clip, const StoreFailure& failure)
{
    // Through "%s", so the line is never read as a format.
    qCWarning(captureLog, "%s", qUtf8Printable(refusedLine(clip, failure)));
}

QString unreadableLine(const RawPasteboard& raw)
{
    return QStringLiteral("copy not stored: nothing readable, types=") +
           QString::number(raw.representations.size());
}

void unreadable(const RawPasteboard& raw)
{
    qCWarning(captureLog, "%s", qUtf8Printable(unreadableLine(raw)));
}

} // namespace CaptureLog

} // namespace tulvo
