#pragma once

// The word speaker's synthesiser over eSpeak NG.
//
// eSpeak keeps its voice, its output and its callback in process-wide state, so at most ONE
// EspeakSpeechSynth exists at a time: open() refuses a second. eSpeak is started once per process
// and keeps its output, so a later synthesiser must use the same output. Two outputs:
// - playback: eSpeak plays through the desktop's sound server from its own threads; speak() only
//   queues the text and returns at once, and the end of each utterance is reported from eSpeak's
//   event thread. open() fails when no sound output can be opened.
// - memory: speak() synthesises on the calling thread into a buffer (takeSamples()) and reports
//   the end before it returns. For checks that run without a sound device.
//
// Every call into eSpeak is made under one lock; its callbacks take only the utterance lock. The end
// report must not call back into the synthesiser (hand it to another thread or queue).

#include "platform/SpeechSynth.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

enum class EspeakError {
    // Another EspeakSpeechSynth is open in this process.
    alreadyOpen,
    // eSpeak's data could not be loaded.
    noData,
    // No sound output could be opened (playback only).
    noAudio,
    // eSpeak was started with the other output earlier in this process.
    otherOutput,
};

class EspeakSpeechSynth final : public SpeechSynth {
public:
    enum class Output { playback, memory };

    static std::expected<std::unique_ptr<EspeakSpeechSynth>, EspeakError> open(Output output);
    ~EspeakSpeechSynth() override;
    EspeakSpeechSynth(const EspeakSpeechSynth&) = delete;
    EspeakSpeechSynth& operator=(const EspeakSpeechSynth&) = delete;

    // Each voice once for every language it lists (its Mandarin voice as "cmn", "zh-cmn" and "zh"),
    // the entries eSpeak prefers for their language first.
    std::vector<SpeechVoice> voices() const override;
    bool speak(UtteranceID utterance, const QString& text, const std::optional<SpeechVoice>& voice) override;
    void stop() override;
    void setOnFinished(std::function<void(UtteranceID)> onFinished) override;

    // Memory output: the 16-bit mono samples synthesised since the last call, at sampleRate().
    std::vector<std::int16_t> takeSamples();
    int sampleRate() const { return m_sampleRate; }

private:
    EspeakSpeechSynth(Output output, int sampleRate);

    // eSpeak's callback: samples (memory output) and events.
    static int synthCallback(short* samples, int count, void* events);
    void collect(const short* samples, int count);
    // Reports the end of `utterance` when it is still the current one.
    void ended(UtteranceID utterance);
    // Reports the end of the current utterance, if any.
    void endCurrent();

    const Output m_output;
    const int m_sampleRate;
    mutable std::mutex m_engineMutex;
    std::mutex m_utteranceMutex;
    std::optional<UtteranceID> m_current;
    std::function<void(UtteranceID)> m_onFinished;
    std::vector<std::int16_t> m_samples;
};

} // namespace tulvo
