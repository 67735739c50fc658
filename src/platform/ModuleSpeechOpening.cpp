#include "platform/ModuleSpeechOpening.h"

#include "platform/OptionalModules.h"

namespace tulvo {

std::unique_ptr<SpeechSynth> ModuleSpeechOpening::openSpeech()
{
    const auto make = m_loader->resolveAs<optional_modules::MakeSpeechSynth>(
        QString::fromLatin1(optional_modules::speech), optional_modules::speechEntry);
    return make ? std::unique_ptr<SpeechSynth>((*make)()) : nullptr;
}

} // namespace tulvo
