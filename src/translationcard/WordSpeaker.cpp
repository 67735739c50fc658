#include "translationcard/WordSpeaker.h"

#include "core/MainQueue.h"
#include "translation/WordLookup.h"

namespace tulvo {

WordSpeaker::WordSpeaker(SpeechSynth& synth, std::shared_ptr<MainQueue> mainQueue)
    : m_synth(synth), m_mainQueue(std::move(mainQueue))
{
    m_synth.setOnFinished(onMainThread<SpeechSynth::UtteranceID>(
        m_mainQueue, m_lifetime, [this](SpeechSynth::UtteranceID utterance) { finished(utterance); }));
}

WordSpeaker::~WordSpeaker()
{
    m_lifetime.end();
    m_synth.setOnFinished({});
    if (m_speaking) m_synth.stop();
}

Subscription WordSpeaker::subscribe(std::function<void()> onChange)
{
    return m_changed.subscribe([onChange = std::move(onChange)] { onChange(); });
}

bool WordSpeaker::isSpeaking(const QString& text) const
{
    return m_speaking && *m_speaking == text;
}

void WordSpeaker::toggle(const QString& text, const std::optional<QString>& detected)
{
    const QString word = text.trimmed();
    if (word.isEmpty()) return;
    if (m_speaking && *m_speaking == word) {
        stop();
        return;
    }
    if (m_speaking) m_synth.stop();
    const QString language = SpeechLanguage::resolve(detected, word);
    const SpeechSynth::UtteranceID utterance = m_nextUtterance++;
    // The current utterance changes before speaking, so the end of the one just stopped (reported
    // later, on the main queue) no longer matches.
    m_current = utterance;
    if (!m_synth.speak(utterance, word, voice(language, m_synth.voices()))) {
        m_current = 0;
        setSpeaking(std::nullopt);
        return;
    }
    setSpeaking(word);
}

void WordSpeaker::stop()
{
    m_synth.stop();
    m_current = 0;
    setSpeaking(std::nullopt);
}

std::optional<SpeechVoice> WordSpeaker::voice(const QString& language, const std::vector<SpeechVoice>& voices)
{
    if (language.isEmpty()) return std::nullopt;
    const auto firstWhere = [&voices](auto matches) -> std::optional<SpeechVoice> {
        for (const SpeechVoice& candidate : voices)
            if (matches(candidate.language)) return candidate;
        return std::nullopt;
    };
    if (auto exact =
            firstWhere([&](const QString& code) { return code.compare(language, Qt::CaseInsensitive) == 0; }))
        return exact;
    if (auto prefixed =
            firstWhere([&](const QString& code) { return code.startsWith(language, Qt::CaseInsensitive); }))
        return prefixed;
    const QString base = language.section(u'-', 0, 0);
    if (auto general =
            firstWhere([&](const QString& code) { return code.compare(base, Qt::CaseInsensitive) == 0; }))
        return general;
    return firstWhere([&](const QString& code) { return code.startsWith(base, Qt::CaseInsensitive); });
}

void WordSpeaker::finished(SpeechSynth::UtteranceID utterance)
{
    if (utterance != m_current) return;
    m_current = 0;
    setSpeaking(std::nullopt);
}

void WordSpeaker::setSpeaking(std::optional<QString> text)
{
    if (m_speaking == text) return;
    m_speaking = std::move(text);
    m_changed.notify();
}

} // namespace tulvo
