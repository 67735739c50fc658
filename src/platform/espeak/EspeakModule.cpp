// The speech module's entry point (platform/OptionalModules.h).

#include "platform/OptionalModules.h"
#include "platform/espeak/EspeakSpeechSynth.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT tulvo::SpeechSynth* tulvo_make_speech_synth()
{
    static_assert(
        std::is_same_v<decltype(&tulvo_make_speech_synth), tulvo::optional_modules::MakeSpeechSynth>);
    auto synth = tulvo::EspeakSpeechSynth::open(tulvo::EspeakSpeechSynth::Output::playback);
    return synth ? synth->release() : nullptr;
}
