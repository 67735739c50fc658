#pragma once

// The speech synthesiser of the speech module (eSpeak NG), loaded when a synthesiser is first opened:
// it maps the sound libraries, which most sessions never need. Without the module none opens (the
// loader logs why) and words are not spoken.

#include "core/ModuleLoader.h"
#include "platform/SpeechSynth.h"

#include <memory>

namespace tulvo {

class ModuleSpeechOpening final : public SpeechOpening {
public:
    explicit ModuleSpeechOpening(std::shared_ptr<ModuleLoader> loader) : m_loader(std::move(loader)) {}

    std::unique_ptr<SpeechSynth> openSpeech() override;

private:
    std::shared_ptr<ModuleLoader> m_loader;
};

} // namespace tulvo
