#pragma once

// Speaks a word or a short text in a voice of its language and publishes which text is being
// spoken, so a speak button shows a playing state and works as a toggle. Made once by the
// application and shared by every dictionary entry view (a new word stops the previous one
// everywhere).
//
// Main thread. The synthesiser's end reports arrive on any thread and are handed to the main queue,
// bound to the speaker's lifetime.

#include "core/Lifetime.h"
#include "core/Observers.h"
#include "core/Subscription.h"
#include "platform/SpeechSynth.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;

class WordSpeaker {
public:
    // `synth` must outlive the speaker.
    WordSpeaker(SpeechSynth& synth, std::shared_ptr<MainQueue> mainQueue);
    ~WordSpeaker();
    WordSpeaker(const WordSpeaker&) = delete;
    WordSpeaker& operator=(const WordSpeaker&) = delete;

    // Told whenever speaking() changes.
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);

    // The text being spoken (trimmed), or none when silent.
    const std::optional<QString>& speaking() const { return m_speaking; }
    // Whether exactly `text` is being spoken.
    bool isSpeaking(const QString& text) const;

    // Speaks `text` (trimmed) in the voice of `detected` (or of the language its script suggests,
    // else English), or stops it when that text is being spoken. White space alone does nothing.
    void toggle(const QString& text, const std::optional<QString>& detected = std::nullopt);
    // Stops at once.
    void stop();

    // The voice for a language code among `voices` (a voice that speaks several languages appears
    // once for each): the exact code, else the first voice whose code begins with it, else the
    // voice of its part before the first "-", else the first whose code begins with that part (so
    // "zh-Hans" and "zh-Hant" take a "zh" voice before a "zh-yue" one). The first of equal matches
    // wins. Codes compare without regard to case.
    static std::optional<SpeechVoice> voice(const QString& language, const std::vector<SpeechVoice>& voices);

private:
    void finished(SpeechSynth::UtteranceID utterance);
    void setSpeaking(std::optional<QString> text);

    SpeechSynth& m_synth;
    std::shared_ptr<MainQueue> m_mainQueue;
    Observers<> m_changed;
    std::optional<QString> m_speaking;
    SpeechSynth::UtteranceID m_current = 0;
    SpeechSynth::UtteranceID m_nextUtterance = 1;
    Lifetime m_lifetime;
};

} // namespace tulvo
