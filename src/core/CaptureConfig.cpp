#include "CaptureConfig.h"

namespace tulvo {

QString rawName(CaptureConfig::Mode mode)
{
    switch (mode) {
    case CaptureConfig::Mode::blacklist: return QStringLiteral("blacklist");
    case CaptureConfig::Mode::whitelist: return QStringLiteral("whitelist");
    }
    return {};
}

std::optional<CaptureConfig::Mode> captureModeFromRaw(QStringView raw)
{
    if (raw == u"blacklist") return CaptureConfig::Mode::blacklist;
    if (raw == u"whitelist") return CaptureConfig::Mode::whitelist;
    return std::nullopt;
}

} // namespace tulvo
