#include "audiorecording/AudioRecordingQuality.h"

namespace tulvo {

QString titleKey(AudioRecordingQuality quality)
{
    return QStringLiteral("audio.quality.") + rawName(quality);
}

QString localizedName(AudioRecordingQuality quality, const Localizer& texts)
{
    return texts.string(titleKey(quality));
}

AudioWriterQuality writerQuality(AudioRecordingQuality quality)
{
    switch (quality) {
    case AudioRecordingQuality::voice: return AudioWriterQuality::voice;
    case AudioRecordingQuality::standard: return AudioWriterQuality::standard;
    case AudioRecordingQuality::high: return AudioWriterQuality::high;
    }
    return AudioWriterQuality::standard;
}

} // namespace tulvo
