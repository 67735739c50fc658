#include "platform/espeak/EspeakSpeechSynth.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace tulvo {

namespace espeak_detail {

// The open synthesiser, for eSpeak's plain callback.
std::atomic<EspeakSpeechSynth*> openSynth{nullptr};
// Whether a synthesiser is open (eSpeak is initialised).
std::atomic<bool> claimed{false};

// The longest text handed to eSpeak: the speaker says words and short phrases.
constexpr qsizetype maximumTextLength = 2000;

// One language a voice speaks, with eSpeak's preference (lower is more preferred).
struct VoiceLanguage {
    int priority = 0;
    QString code;
};

// eSpeak's voice list gives each voice's languages as a priority byte followed by a zero-ended
// text, the list ended by a zero byte. Its Mandarin voice, for one, lists "cmn", "zh-cmn" and "zh".
std::vector<VoiceLanguage> languages(const espeak_VOICE& voice)
{
    std::vector<VoiceLanguage> result;
    if (voice.languages == nullptr) return result;
    for (const char* entry = voice.languages; *entry != '\0';) {
        const int priority = static_cast<unsigned char>(*entry);
        const char* code = entry + 1;
        const size_t length = std::strlen(code);
        if (length > 0) result.push_back({priority, QString::fromUtf8(code, static_cast<qsizetype>(length))});
        entry = code + length + 1;
    }
    return result;
}

} // namespace espeak_detail

std::expected<std::unique_ptr<EspeakSpeechSynth>, EspeakError> EspeakSpeechSynth::open(Output output)
{
    // Claim the process-wide slot before touching eSpeak; the destructor releases it.
    if (espeak_detail::claimed.exchange(true)) return std::unexpected(EspeakError::alreadyOpen);
    // eSpeak cannot be set up twice in one process (a second start after its end hangs), so it is
    // started once, by the first synthesiser, and stays with that output.
    static std::optional<Output> started;
    if (started && *started != output) {
        espeak_detail::claimed = false;
        return std::unexpected(EspeakError::otherOutput);
    }
    if (!started) {
        espeak_ng_InitializePath(nullptr);
        if (espeak_ng_Initialize(nullptr) != ENS_OK) {
            espeak_detail::claimed = false;
            return std::unexpected(EspeakError::noData);
        }
        const auto mode = output == Output::playback ? ENOUTPUT_MODE_SPEAK_AUDIO : ENOUTPUT_MODE_SYNCHRONOUS;
        if (espeak_ng_InitializeOutput(mode, 0, nullptr) != ENS_OK) {
            espeak_detail::claimed = false;
            return std::unexpected(output == Output::playback ? EspeakError::noAudio : EspeakError::noData);
        }
        started = output;
    }
    std::unique_ptr<EspeakSpeechSynth> synth(new EspeakSpeechSynth(output, espeak_ng_GetSampleRate()));
    espeak_detail::openSynth = synth.get();
    espeak_SetSynthCallback([](short* samples, int count, espeak_EVENT* events) {
        return EspeakSpeechSynth::synthCallback(samples, count, events);
    });
    return synth;
}

EspeakSpeechSynth::EspeakSpeechSynth(Output output, int sampleRate)
    : m_output(output), m_sampleRate(sampleRate)
{
}

EspeakSpeechSynth::~EspeakSpeechSynth()
{
    {
        const std::lock_guard lock(m_engineMutex);
        espeak_Cancel();
    }
    espeak_detail::openSynth = nullptr;
    espeak_detail::claimed = false;
}

std::vector<SpeechVoice> EspeakSpeechSynth::voices() const
{
    const std::lock_guard lock(m_engineMutex);
    // A voice appears once for every language it lists, so a language is found by any of its codes
    // ("zh" finds Mandarin). The entries eSpeak prefers come first, in eSpeak's order otherwise:
    // its Cantonese voice also lists "zh", at a lower preference than Mandarin's.
    std::vector<std::pair<int, SpeechVoice>> entries;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (; list != nullptr && *list != nullptr; ++list) {
        if ((*list)->name == nullptr) continue;
        const QString name = QString::fromUtf8((*list)->name);
        for (const espeak_detail::VoiceLanguage& language : espeak_detail::languages(**list))
            entries.push_back({language.priority, {name, language.code}});
    }
    std::ranges::stable_sort(entries, {}, [](const auto& entry) { return entry.first; });
    std::vector<SpeechVoice> result;
    result.reserve(entries.size());
    for (auto& entry : entries)
        result.push_back(std::move(entry.second));
    return result;
}

bool EspeakSpeechSynth::speak(UtteranceID utterance, const QString& text,
                              const std::optional<SpeechVoice>& voice)
{
    stop();
    const QByteArray utf8 = text.left(espeak_detail::maximumTextLength).toUtf8();
    {
        const std::lock_guard lock(m_utteranceMutex);
        m_current = utterance;
    }
    std::unique_lock engineLock(m_engineMutex);
    const QByteArray voiceName = voice ? voice->name.toUtf8() : QByteArrayLiteral("en");
    if (espeak_SetVoiceByName(voiceName.constData()) != EE_OK && voice) espeak_SetVoiceByName("en");
    // The utterance travels as eSpeak's user data and comes back with its end event.
    void* userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(utterance));
    const espeak_ERROR status = espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, userData);
    if (status != EE_OK) {
        const std::lock_guard utteranceLock(m_utteranceMutex);
        if (m_current == utterance) m_current.reset();
        return false;
    }
    // Into memory, eSpeak has finished by now.
    if (m_output == Output::memory) {
        engineLock.unlock();
        endCurrent();
    }
    return true;
}

void EspeakSpeechSynth::stop()
{
    {
        const std::lock_guard lock(m_engineMutex);
        espeak_Cancel();
    }
    // eSpeak reports no end for a cancelled message: report it here.
    endCurrent();
}

void EspeakSpeechSynth::setOnFinished(std::function<void(UtteranceID)> onFinished)
{
    const std::lock_guard lock(m_utteranceMutex);
    m_onFinished = std::move(onFinished);
}

std::vector<std::int16_t> EspeakSpeechSynth::takeSamples()
{
    const std::lock_guard lock(m_utteranceMutex);
    return std::exchange(m_samples, {});
}

int EspeakSpeechSynth::synthCallback(short* samples, int count, void* events)
{
    EspeakSpeechSynth* synth = espeak_detail::openSynth.load();
    if (synth == nullptr) return 0;
    if (samples != nullptr && count > 0) synth->collect(samples, count);
    for (auto* event = static_cast<espeak_EVENT*>(events);
         event != nullptr && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type == espeakEVENT_MSG_TERMINATED)
            synth->ended(static_cast<UtteranceID>(reinterpret_cast<std::uintptr_t>(event->user_data)));
    }
    return 0; // go on synthesising
}

void EspeakSpeechSynth::collect(const short* samples, int count)
{
    if (m_output != Output::memory) return;
    const std::lock_guard lock(m_utteranceMutex);
    m_samples.insert(m_samples.end(), samples, samples + count);
}

void EspeakSpeechSynth::ended(UtteranceID utterance)
{
    std::function<void(UtteranceID)> report;
    {
        const std::lock_guard lock(m_utteranceMutex);
        if (m_current != utterance) return;
        m_current.reset();
        report = m_onFinished;
    }
    if (report) report(utterance);
}

void EspeakSpeechSynth::endCurrent()
{
    std::function<void(UtteranceID)> report;
    UtteranceID utterance = 0;
    {
        const std::lock_guard lock(m_utteranceMutex);
        if (!m_current) return;
        utterance = *m_current;
        m_current.reset();
        report = m_onFinished;
    }
    if (report) report(utterance);
}

} // namespace tulvo
