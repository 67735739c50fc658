#include "pinchrome/PinnedStickerDebugLog.h"

#include <QByteArray>

#include <cstdio>

namespace tulvo::PinnedStickerDebugLog {

bool isEnabled()
{
    return qEnvironmentVariableIsSet("TULVO_STICKER_DEBUG");
}

void write(const QString& message)
{
    const QByteArray line = "[STICKER] " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace tulvo::PinnedStickerDebugLog
