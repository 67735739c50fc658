#pragma once

// Diagnostics of interactive pins: while the environment holds TULVO_STICKER_DEBUG (any value, an
// empty one too), each message goes to standard error as one "[STICKER] " line. The message is only
// built when the variable is set. Failed writes are ignored.

#include <QString>

#include <concepts>

namespace tulvo {

namespace PinnedStickerDebugLog {
bool isEnabled();
void write(const QString& message);
// "true" or "false".
QString flag(bool value);
} // namespace PinnedStickerDebugLog

template <std::invocable Message> void stickerLog(Message&& message)
{
    if (PinnedStickerDebugLog::isEnabled()) PinnedStickerDebugLog::write(message());
}

} // namespace tulvo
