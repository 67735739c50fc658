#include "recordingtypes/RecordingError.h"

namespace tulvo {

QString RecordingError::description() const
{
    switch (kind) {
    case Kind::writerFailed: return cause.value_or(QStringLiteral("Video writing failed"));
    case Kind::displayNotFound: return QStringLiteral("Display not found");
    case Kind::windowNotFound: return QStringLiteral("Window not found");
    case Kind::writerSetupFailed: return QStringLiteral("Could not configure the video writer");
    case Kind::noFramesCaptured: return QStringLiteral("No frames were captured");
    case Kind::noAudioCaptured: return QStringLiteral("No audio was captured");
    case Kind::diskFull: return cause.value_or(QStringLiteral("Not enough free space for the movie"));
    }
    return {};
}

} // namespace tulvo
