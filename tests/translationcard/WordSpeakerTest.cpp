#include "translationcard/WordSpeaker.h"

#include "fakes/FakeSpeechSynth.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace word_speaker_test {

struct Rig {
    FakeSpeechSynth synth;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::unique_ptr<WordSpeaker> speaker;

    Rig()
    {
        synth.installed = {
            {"English", "en"}, {"Mandarin", "cmn"}, {"Chinese", "zh-Hans-CN"}, {"German", "de"}};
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
    EXPECT_EQ(rig.synth.spoken[0].voice->name, u"English"_qs);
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
    const std::vector<SpeechVoice> voices{{"US", "en-us"},
                                          {"British", "en-gb"},
                                          {"English", "en"},
                                          {"Cantonese", "yue"},
                                          {"Chinese", "zh-Hans-CN"}};
    struct Case {
        const char* language;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"en", u"English"_qs},      // exact beats an earlier prefix match
        {"EN-GB", u"British"_qs},   // case does not count
        {"zh-Hans", u"Chinese"_qs}, // begins with the code
        {"zh-Hant", u"Chinese"_qs}, // any "zh" voice
        {"fr", std::nullopt},       {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto voice = WordSpeaker::voice(QString::fromLatin1(c.language), voices);
        EXPECT_EQ(voice ? std::optional(voice->name) : std::nullopt, c.expected) << c.language;
    }

    // With a detected language the word's script does not count; with no voice the default speaks.
    Rig rig;
    rig.speaker->toggle(u"Hund"_qs, u"de-DE"_qs);
    EXPECT_EQ(rig.synth.spoken.back().voice->name, u"German"_qs);
    rig.speaker->toggle(u"bonjour"_qs, u"fr"_qs);
    EXPECT_FALSE(rig.synth.spoken.back().voice);
    rig.speaker->toggle(u"你好"_qs);
    EXPECT_EQ(rig.synth.spoken.back().voice->name, u"Chinese"_qs);
}
