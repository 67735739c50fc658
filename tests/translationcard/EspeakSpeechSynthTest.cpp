#include "platform/espeak/EspeakSpeechSynth.h"
#include "translationcard/WordSpeaker.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tulvo;

// Only what runs without a sound device: eSpeak's voices and synthesis into memory.
TEST(EspeakSpeechSynth, FindsAnEnglishVoiceAndSynthesisesIntoMemory)
{
    auto opened = EspeakSpeechSynth::open(EspeakSpeechSynth::Output::memory);
    ASSERT_TRUE(opened.has_value());
    EspeakSpeechSynth& synth = **opened;

    // eSpeak is process-wide: a second synthesiser is refused while this one is open.
    EXPECT_EQ(EspeakSpeechSynth::open(EspeakSpeechSynth::Output::memory).error(), EspeakError::alreadyOpen);

    const auto english = WordSpeaker::voice(u"en"_qs, synth.voices());
    ASSERT_TRUE(english.has_value());
    EXPECT_TRUE(english->language.startsWith(u"en"_qs));

    std::vector<SpeechSynth::UtteranceID> ended;
    synth.setOnFinished([&](SpeechSynth::UtteranceID utterance) { ended.push_back(utterance); });
    ASSERT_TRUE(synth.speak(7, u"hello"_qs, english));
    const std::vector<std::int16_t> samples = synth.takeSamples();
    EXPECT_GT(synth.sampleRate(), 0);
    // "hello" lasts a good part of a second; a silent buffer would mean nothing was synthesised.
    EXPECT_GT(samples.size(), static_cast<size_t>(synth.sampleRate() / 10));
    EXPECT_TRUE(std::ranges::any_of(samples, [](std::int16_t sample) { return sample != 0; }));
    EXPECT_EQ(ended, (std::vector<SpeechSynth::UtteranceID>{7}));

    // Stopping with nothing under way reports nothing.
    synth.stop();
    EXPECT_EQ(ended.size(), 1u);
}

TEST(EspeakSpeechSynth, ChineseFindsTheMandarinVoiceByAnyOfItsLanguages)
{
    auto opened = EspeakSpeechSynth::open(EspeakSpeechSynth::Output::memory);
    ASSERT_TRUE(opened.has_value());
    EspeakSpeechSynth& synth = **opened;
    const std::vector<SpeechVoice> voices = synth.voices();
    const auto mandarin = WordSpeaker::voice(u"cmn"_qs, voices);
    ASSERT_TRUE(mandarin.has_value()) << "eSpeak has no Mandarin voice here";
    const auto english = WordSpeaker::voice(u"en"_qs, voices);
    ASSERT_TRUE(english.has_value());
    for (const QString& language : {u"zh"_qs, u"zh-Hans"_qs, u"zh-Hant"_qs}) {
        const auto chosen = WordSpeaker::voice(language, voices);
        ASSERT_TRUE(chosen.has_value()) << language.toStdString();
        EXPECT_EQ(chosen->name, mandarin->name) << language.toStdString();
    }
    EXPECT_NE(WordSpeaker::voice(u"yue"_qs, voices)->name, mandarin->name);

    // eSpeak takes the chosen voice by its name: the word sounds otherwise than in English (a name it
    // did not know would have fallen back to English).
    ASSERT_TRUE(synth.speak(1, u"你好"_qs, english));
    const std::vector<std::int16_t> inEnglish = synth.takeSamples();
    ASSERT_TRUE(synth.speak(2, u"你好"_qs, WordSpeaker::voice(u"zh"_qs, voices)));
    const std::vector<std::int16_t> inMandarin = synth.takeSamples();
    EXPECT_TRUE(std::ranges::any_of(inMandarin, [](std::int16_t sample) { return sample != 0; }));
    EXPECT_NE(inMandarin, inEnglish);
}

TEST(EspeakSpeechSynth, OpensAgainAfterTheFirstIsGone)
{
    {
        auto first = EspeakSpeechSynth::open(EspeakSpeechSynth::Output::memory);
        ASSERT_TRUE(first.has_value());
    }
    auto second = EspeakSpeechSynth::open(EspeakSpeechSynth::Output::memory);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE((*second)->voices().empty());
}
