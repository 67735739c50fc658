#include "translationcard/DictionaryService.h"

#include "CardTestRig.h"

#include <gtest/gtest.h>

namespace tulvo::dictionary_service_testing {

using namespace card_testing;

struct DictionaryServiceTest : ::testing::Test {
    // Asks for `text` and settles; the answer, or none when the completion was not called.
    std::optional<std::optional<DictionaryEntry>> lookUp(const QString& text)
    {
        std::optional<std::optional<DictionaryEntry>> answer;
        rig.dictionary->entry(text,
                              [&answer](std::optional<DictionaryEntry> entry) { answer = std::move(entry); });
        rig.settle();
        return answer;
    }
    CardRig rig;
};

TEST_F(DictionaryServiceTest, EachWordIsLookedUpOnceHitOrMiss)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("apple")));
    const auto first = lookUp(QStringLiteral("apple"));
    const auto again = lookUp(QStringLiteral(" apple, "));
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->headword, QStringLiteral("apple"));
    EXPECT_EQ(again, first);

    const auto miss = lookUp(QStringLiteral("zzyzx"));
    const auto missAgain = lookUp(QStringLiteral("zzyzx"));
    ASSERT_TRUE(miss && missAgain);
    EXPECT_FALSE(*miss);
    EXPECT_FALSE(*missAgain);

    // Letter case makes another word.
    lookUp(QStringLiteral("Apple"));
    EXPECT_EQ(rig.source->asked(),
              (QStringList{QStringLiteral("apple"), QStringLiteral("zzyzx"), QStringLiteral("Apple")}));
}

TEST_F(DictionaryServiceTest, CallersOfAWordOnItsWayShareOneLookUp)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("pear")));
    int answers = 0;
    for (int caller = 0; caller < 3; ++caller)
        rig.dictionary->entry(QStringLiteral("pear"), [&answers](std::optional<DictionaryEntry> entry) {
            EXPECT_TRUE(entry);
            ++answers;
        });
    EXPECT_EQ(answers, 0);
    rig.settle();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(rig.source->asked(), QStringList{QStringLiteral("pear")});
}

TEST_F(DictionaryServiceTest, TextThatIsNoSingleWordIsNeverLookedUp)
{
    for (const QString& text : {QStringLiteral("two words"), QStringLiteral("line\nbreak"), QString(33, u'a'),
                                QStringLiteral("   ")}) {
        SCOPED_TRACE(text.toStdString());
        const auto answer = lookUp(text);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
    }
    EXPECT_TRUE(rig.source->asked().isEmpty());
    // A word of 32 letters still is one.
    lookUp(QString(32, u'a'));
    EXPECT_EQ(rig.source->asked().size(), 1);
}

TEST_F(DictionaryServiceTest, EntryWithNothingButItsHeadwordIsAMiss)
{
    DictionaryEntry bare;
    bare.headword = QStringLiteral("bare");
    rig.source->add(bare);
    const auto answer = lookUp(QStringLiteral("bare"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    lookUp(QStringLiteral("bare"));
    EXPECT_EQ(rig.source->asked().size(), 1);
}

TEST_F(DictionaryServiceTest, BilingualEntriesAreTranslatedOncePerTarget)
{
    const DictionaryEntry entry =
        FakeDictionarySource::sample(QStringLiteral("apple"), QStringLiteral("a fruit"));
    std::vector<DictionaryEntry> answers;
    const auto keep = [&answers](DictionaryEntry translated) { answers.push_back(std::move(translated)); };

    rig.dictionary->bilingualEntry(entry, QStringLiteral("de"),
                                   cloud(QStringLiteral("c1"), QStringLiteral("One")), keep);
    ASSERT_EQ(rig.translator.calls.size(), 1U);
    const auto& call = rig.translator.calls[0];
    EXPECT_EQ(call.requests.size(), 2U);
    EXPECT_EQ(call.options.target, QStringLiteral("de"));
    EXPECT_EQ(call.options.configuration->id, QStringLiteral("c1"));
    EXPECT_FALSE(call.options.records);
    EXPECT_TRUE(call.options.userInitiated);
    EXPECT_FALSE(rig.dictionary->hasBilingual(entry, QStringLiteral("de")));
    rig.translator.answerUpperCased();
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].senses[0].translation, QStringLiteral("A FRUIT"));
    EXPECT_TRUE(rig.dictionary->hasBilingual(entry, QStringLiteral("de")));
    EXPECT_EQ(rig.begun(QStringLiteral("dictionary.bilingual")), 1);
    EXPECT_EQ(rig.ended(QStringLiteral("ok via Fake engine")), 1);

    // Asked again: the kept entry, later, without a translation.
    rig.dictionary->bilingualEntry(entry, QStringLiteral("de"), std::nullopt, keep);
    EXPECT_EQ(answers.size(), 1U);
    rig.mainQueue->runPending();
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[1], answers[0]);
    // Another target is another translation.
    rig.dictionary->bilingualEntry(entry, QStringLiteral("fr"), std::nullopt, keep);
    EXPECT_EQ(rig.translator.calls.size(), 2U);
    EXPECT_FALSE(rig.translator.calls[1].options.configuration);
}

TEST_F(DictionaryServiceTest, FailedOrEmptyBilingualRequestGivesTheEntryBack)
{
    const DictionaryEntry entry = FakeDictionarySource::sample(QStringLiteral("apple"));
    std::vector<DictionaryEntry> answers;
    const auto keep = [&answers](DictionaryEntry translated) { answers.push_back(std::move(translated)); };

    rig.dictionary->bilingualEntry(entry, QStringLiteral("de"), std::nullopt, keep);
    rig.translator.fail(TranslationError::provider(QStringLiteral("timed out")));
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], entry);
    EXPECT_FALSE(rig.dictionary->hasBilingual(entry, QStringLiteral("de")));
    EXPECT_EQ(rig.ended(QStringLiteral("failed: ")), 1);
    // Nothing was kept: the next request translates again.
    rig.dictionary->bilingualEntry(entry, QStringLiteral("de"), std::nullopt, keep);
    EXPECT_EQ(rig.translator.calls.size(), 2U);

    // Only phonetics: nothing to translate, no run.
    DictionaryEntry phonetic;
    phonetic.headword = QStringLiteral("ah");
    phonetic.phonetics.push_back({QString(), QStringLiteral("ɑː")});
    rig.dictionary->bilingualEntry(phonetic, QStringLiteral("de"), std::nullopt, keep);
    rig.mainQueue->runPending();
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[1], phonetic);
    EXPECT_EQ(rig.translator.calls.size(), 2U);
    EXPECT_EQ(rig.begun(QStringLiteral("dictionary.bilingual")), 2);
}

TEST_F(DictionaryServiceTest, ClearingTheCacheLooksWordsUpAgain)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("apple")));
    lookUp(QStringLiteral("apple"));
    lookUp(QStringLiteral("nothing"));
    rig.dictionary->clearCache();
    lookUp(QStringLiteral("apple"));
    lookUp(QStringLiteral("nothing"));
    EXPECT_EQ(rig.source->asked().size(), 4);
}

TEST_F(DictionaryServiceTest, NoAnswerReachesACallerOnceTheServiceIsGone)
{
    bool answered = false;
    rig.dictionary->entry(QStringLiteral("apple"),
                          [&answered](std::optional<DictionaryEntry>) { answered = true; });
    rig.dictionary.reset();
    rig.settle();
    EXPECT_FALSE(answered);
}

} // namespace tulvo::dictionary_service_testing
