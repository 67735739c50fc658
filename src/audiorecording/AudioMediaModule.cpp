// The audio media module's entry point (AudioMedia.h).

#include "audiorecording/AudioMedia.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::audiomedia_module::Functions* tulvo_audiomedia_functions()
{
    static_assert(std::is_same_v<decltype(&tulvo_audiomedia_functions), tulvo::audiomedia_module::Entry>);
    static const tulvo::audiomedia_module::Functions functions{
        &tulvo::openAudioMovieFile,
        &tulvo::AudioTrackFinalizer::finalize,
        &tulvo::RecordingAudioMixer::mixIfNeeded,
        &tulvo::makeDesktopAudioInputs,
    };
    return &functions;
}
