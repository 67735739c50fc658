#include "translationcard/WordSpeaker.h"

#include "fakes/FakeSpeechSynth.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace word_speaker_test {

// Voices as eSpeak lists them: a voice once for each of its languages, the most preferred entries
// first (its Cantonese voice also names "zh", less preferred than Mandarin).
const std::vector<SpeechVoice> espeakVoices{{"English (America)", "en-us"},
                                            {"English (Great Britain)", "en-gb"},
                                            {"English (Great Britain)", "en"},
                                            {"Chinese (Cantonese)", "yue"},
                                            {"Chinese (Cantonese)", "zh-yue"},
                                            {"Chinese (Mandarin, latin as English)", "cmn"},
                                            {"Chinese (Mandarin, latin as English)", "zh-cmn"},
                                            {"Chinese (Mandarin, latin as English)", "zh"},
                                            {"German", "de"},
                                            {"English (America)", "en"},
                                            {"Chinese (Cantonese)", "zh"}};

struct Rig {
    FakeSpeechSynth synth;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::unique_ptr<WordSpeaker> speaker;

    Rig()
    {
        synth.installed = espeakVoices;
        speaker = std::make_unique<WordSpeaker>(synth, queue);
    }
};

} // namespace word_speaker_test

using namespace word_speaker_test;

TEST(WordSpeaker, SpeaksTheTrimmedWordAndTogglesItOff)
{
    Rig rig;
    int changes = 0;
    const Subscription subscription = rig.speaker->subscribe([&] { ++changes; });

    rig.speaker->toggle(u"  hello\n"_qs);
    ASSERT_EQ(rig.synth.spoken.size(), 1u);
    EXPECT_EQ(rig.synth.spoken[0].text, u"hello"_qs);
    EXPECT_EQ(rig.synth.spoken[0].voice->name, u"English (Great Britain)"_qs);
    EXPECT_TRUE(rig.speaker->isSpeaking(u"hello"_qs));
    EXPECT_FALSE(rig.speaker->isSpeaking(u"  hello\n"_qs));

    // The same word again stops it at once, before the end report arrives.
    rig.speaker->toggle(u"hello"_qs);
    EXPECT_FALSE(rig.speaker->speaking());
    EXPECT_EQ(rig.synth.stopCount, 1);
    rig.queue->runPending();
    EXPECT_FALSE(rig.speaker->speaking());
    EXPECT_EQ(changes, 2);

    rig.speaker->toggle(u" \n\t"_qs);
    EXPECT_EQ(rig.synth.spoken.size(), 1u);
}

TEST(WordSpeaker, TheEndOfAReplacedWordLeavesTheNewOneSpeaking)
{
    Rig rig;
    rig.speaker->toggle(u"alpha"_qs);
    rig.speaker->toggle(u"beta"_qs);
    rig.queue->runPending(); // alpha's cancellation arrives
    EXPECT_EQ(rig.speaker->speaking(), u"beta"_qs);

    // Even a replacement by the same text is not cleared by the old end.
    rig.speaker->toggle(u"beta"_qs);
    rig.speaker->toggle(u"beta"_qs);
    rig.queue->runPending();
    EXPECT_EQ(rig.speaker->speaking(), u"beta"_qs);

    rig.synth.finishCurrent();
    EXPECT_EQ(rig.speaker->speaking(), u"beta"_qs); // reported on the main queue, not in the callback
    rig.queue->runPending();
    EXPECT_FALSE(rig.speaker->speaking());
}

TEST(WordSpeaker, FailedSpeechLeavesItSilent)
{
    Rig rig;
    rig.synth.speechWorks = false;
    rig.speaker->toggle(u"hello"_qs);
    EXPECT_FALSE(rig.speaker->speaking());
}

TEST(WordSpeaker, EndReportsAfterTheSpeakerIsGoneDoNothing)
{
    Rig rig;
    rig.speaker->toggle(u"hello"_qs);
    rig.speaker.reset();
    rig.synth.finishCurrent();
    rig.queue->runPending(); // would touch the destroyed speaker
    EXPECT_FALSE(rig.synth.current);
}

TEST(WordSpeaker, ChoosesTheVoiceByLanguage)
{
    const std::string mandarin = "Chinese (Mandarin, latin as English)";
    const std::string cantonese = "Chinese (Cantonese)";
    const std::vector<SpeechVoice> withTraditional = [] {
        std::vector<SpeechVoice> voices = espeakVoices;
        voices.push_back({"Chinese (Taiwan)", "zh-Hant-TW"});
        return voices;
    }();
    const std::vector<SpeechVoice> onlyCantonese{{"Cantonese", "zh-yue"}};
    struct Case {
        const char* language;
        const std::vector<SpeechVoice>* voices;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"en", &espeakVoices, "English (Great Britain)"},    // exact beats an earlier prefix match
        {"EN-US", &espeakVoices, "English (America)"},       // case does not count
        {"en-AU", &espeakVoices, "English (Great Britain)"}, // the plain language's voice
        // Every language a voice lists counts: "zh" is Mandarin, which eSpeak prefers for it.
        {"zh", &espeakVoices, mandarin},
        {"zh-Hans", &espeakVoices, mandarin}, // the "zh" voice before an earlier "zh-yue"
        {"zh-Hant", &espeakVoices, mandarin},
        {"zh-Hant", &withTraditional, "Chinese (Taiwan)"}, // unless a voice begins with the code
        {"yue", &espeakVoices, cantonese},
        {"zh-yue", &espeakVoices, cantonese},
        {"cmn", &espeakVoices, mandarin},
        // With no voice of the plain language, anything of it.
        {"zh-Hans", &onlyCantonese, "Cantonese"},
        {"fr", &espeakVoices, std::nullopt},
        {"", &espeakVoices, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto voice = WordSpeaker::voice(QString::fromLatin1(c.language), *c.voices);
        EXPECT_EQ(voice ? std::optional(voice->name.toStdString()) : std::nullopt, c.expected) << c.language;
    }

    // With a detected language the word's script does not count; with no voice the default speaks.
    Rig rig;
    rig.speaker->toggle(u"Hund"_qs, u"de-DE"_qs);
    EXPECT_EQ(rig.synth.spoken.back().voice->name, u"German"_qs);
    rig.speaker->toggle(u"bonjour"_qs, u"fr"_qs);
    EXPECT_FALSE(rig.synth.spoken.back().voice);
    rig.speaker->toggle(u"你好"_qs);
    EXPECT_EQ(rig.synth.spoken.back().voice->name, u"Chinese (Mandarin, latin as English)"_qs);
}
