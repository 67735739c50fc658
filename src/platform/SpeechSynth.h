#pragma once

// The speech synthesiser the word speaker talks to: speaks one text at a time in a voice, stops,
// and says when an utterance has ended. The desktop's synthesiser lives in src/platform/espeak;
// tests use FakeSpeechSynth.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct SpeechVoice {
    // The synthesiser's name for the voice (what speak() takes).
    QString name;
    // Its language code, e.g. "en", "en-us", "zh", "cmn".
    QString language;
    bool operator==(const SpeechVoice&) const = default;
};

class SpeechSynth {
public:
    using UtteranceID = std::uint64_t;

    virtual ~SpeechSynth() = default;

    // The installed voices, in the synthesiser's own order.
    virtual std::vector<SpeechVoice> voices() const = 0;

    // Stops what is being spoken (its end is reported as usual), then starts speaking `text` with
    // `voice`, or with the synthesiser's default voice when there is none. False when speech could
    // not start (then no end is reported for `utterance`). Main thread.
    virtual bool speak(UtteranceID utterance, const QString& text,
                       const std::optional<SpeechVoice>& voice) = 0;

    // Stops at once. Main thread.
    virtual void stop() = 0;

    // Called once for every utterance that started, when it finished or was stopped; from any
    // thread (the caller hops to its own). Set before the first speak().
    virtual void setOnFinished(std::function<void(UtteranceID)> onFinished) = 0;

protected:
    SpeechSynth() = default;
    SpeechSynth(const SpeechSynth&) = default;
    SpeechSynth& operator=(const SpeechSynth&) = default;
};

// Opens a speech synthesiser; none where the desktop has none.
class SpeechOpening {
public:
    virtual ~SpeechOpening() = default;
    virtual std::unique_ptr<SpeechSynth> openSpeech() = 0;

protected:
    SpeechOpening() = default;
    SpeechOpening(const SpeechOpening&) = default;
    SpeechOpening& operator=(const SpeechOpening&) = default;
};

} // namespace tulvo
