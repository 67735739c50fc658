#pragma once

// A speech synthesiser in memory: records what it was asked to speak and reports an utterance's end
// when the test says so.

#include "platform/SpeechSynth.h"

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class FakeSpeechSynth final : public SpeechSynth {
public:
    struct Spoken {
        UtteranceID utterance = 0;
        QString text;
        std::optional<SpeechVoice> voice;
    };

    std::vector<SpeechVoice> installed;
    // False makes speak() fail.
    bool speechWorks = true;
    std::vector<Spoken> spoken;
    int stopCount = 0;
    // The utterance being spoken, until it ends or is stopped.
    std::optional<UtteranceID> current;

    std::vector<SpeechVoice> voices() const override { return installed; }

    bool speak(UtteranceID utterance, const QString& text, const std::optional<SpeechVoice>& voice) override
    {
        if (current) endCurrent();
        if (!speechWorks) return false;
        spoken.push_back({utterance, text, voice});
        current = utterance;
        return true;
    }

    void stop() override
    {
        ++stopCount;
        if (current) endCurrent();
    }

    void setOnFinished(std::function<void(UtteranceID)> onFinished) override
    {
        m_onFinished = std::move(onFinished);
    }

    // The current utterance ends by itself.
    void finishCurrent()
    {
        if (current) endCurrent();
    }

private:
    void endCurrent()
    {
        const UtteranceID ended = *current;
        current.reset();
        if (m_onFinished) m_onFinished(ended);
    }

    std::function<void(UtteranceID)> m_onFinished;
};

// Opens a new in-memory synthesiser each time.
class FakeSpeechOpening final : public SpeechOpening {
public:
    std::unique_ptr<SpeechSynth> openSpeech() override { return std::make_unique<FakeSpeechSynth>(); }
};

} // namespace tulvo
