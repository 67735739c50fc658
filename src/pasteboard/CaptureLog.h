#pragma once

// Lines about captures the history did not take. A capture the store refuses is not in the history,
// so the log says so: its kind, its size and the store's error, never its content. A refused capture
// kept in memory for a retry gets a line of its own when it is stored after all or finally dropped.
// Lines go to the "tulvo.capture" logging category, as warnings but for the good news of a capture
// stored after a retry. Callable from any thread.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "pasteboard/PasteboardSource.h"

#include <QLoggingCategory>
#include <QString>

namespace tulvo {

Q_DECLARE_LOGGING_CATEGORY(captureLog)

namespace CaptureLog {

// "capture not stored: kind=<kind> subkind=<subkind> bytes=<size> error=<store error>"
QString refusedLine(const CapturedClip& clip, const StoreFailure& failure);

// Writes refusedLine() to the capture category.
void refused(const CapturedClip& clip, const StoreFailure& failure);

// "pending capture dropped: kind=<kind> subkind=<subkind> bytes=<size> reason=<reason>"
QString droppedLine(const CapturedClip& clip, const QString& reason);

// Writes droppedLine() to the capture category.
void dropped(const CapturedClip& clip, const QString& reason);

// "capture stored after a retry: kind=<kind> subkind=<subkind> bytes=<size>"
QString storedAfterRetryLine(const CapturedClip& clip);

// Writes storedAfterRetryLine() to the capture category, as information.
void storedAfterRetry(const CapturedClip& clip);

// "copy not stored: nothing readable, types=<number of types the copy offered>"
QString unreadableLine(const RawPasteboard& raw);

// Writes unreadableLine() to the capture category.
void unreadable(const RawPasteboard& raw);

} // namespace CaptureLog

} // namespace tulvo
