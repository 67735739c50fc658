// Dictionary entries built from the real WordNet data: senses in the order of the parts of speech,
// glosses split into definitions and examples, base forms of inflected words, words WordNet cannot
// hold, and calls from several threads at once.

#include "platform/wordnet/WordNetDictionarySource.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulvo {

namespace dictionary_wordnet_test {

class DictionaryWordNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!source.isAvailable()) GTEST_SKIP() << "WordNet's data cannot be read (install wordnet-base)";
    }

    WordNetDictionarySource source;
};

std::vector<QString> partsOfSpeech(const DictionaryEntry& entry)
{
    std::vector<QString> parts;
    for (const DictionaryEntry::Sense& sense : entry.senses) {
        if (parts.empty() || parts.back() != sense.partOfSpeech) parts.push_back(sense.partOfSpeech);
    }
    return parts;
}

TEST_F(DictionaryWordNet, BuildsSensesFromGlosses)
{
    const std::optional<DictionaryEntry> apple = source.entry(QStringLiteral("Apple"));
    ASSERT_TRUE(apple.has_value());
    EXPECT_EQ(apple->headword, QStringLiteral("apple"));
    ASSERT_EQ(apple->senses.size(), 2u);
    EXPECT_EQ(
        apple->senses[0],
        (DictionaryEntry::Sense{
            "noun", "fruit with red or yellow or green skin and sweet to tart crisp whitish flesh", {}}));
    EXPECT_TRUE(apple->phonetics.empty());
    EXPECT_TRUE(apple->forms.empty());
    EXPECT_TRUE(apple->phrases.empty());
    EXPECT_FALSE(apple->isEmpty());

    const std::optional<DictionaryEntry> ran = source.entry(QStringLiteral("ran"));
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->headword, QStringLiteral("run"));
    ASSERT_FALSE(ran->senses.empty());
    EXPECT_EQ(ran->senses[0],
              (DictionaryEntry::Sense{
                  "verb",
                  "move fast by using one's feet, with one foot off the ground at "
                  "any given time",
                  {{"Don't run--you'll be out of breath"}, {"The children ran to the store"}}}));
    EXPECT_EQ(partsOfSpeech(*ran), std::vector<QString>{"verb"});
}

TEST_F(DictionaryWordNet, ListsEveryPartOfSpeechOnceInOrder)
{
    const std::optional<DictionaryEntry> better = source.entry(QStringLiteral("better"));
    ASSERT_TRUE(better.has_value());
    EXPECT_EQ(better->headword, QStringLiteral("better"));
    EXPECT_EQ(partsOfSpeech(*better), (std::vector<QString>{"noun", "verb", "adjective", "adverb"}));

    // The base form's senses come in too ("better" is a form of "good"), each synset only once.
    std::vector<QString> definitions;
    for (const DictionaryEntry::Sense& sense : better->senses) {
        EXPECT_EQ(std::ranges::count(definitions, sense.definition), 0) << sense.definition.toStdString();
        definitions.push_back(sense.definition);
        EXPECT_LE(sense.examples.size(), 3u);
        EXPECT_FALSE(sense.definition.contains(u'"')) << sense.definition.toStdString();
    }
    const auto good = std::ranges::find_if(better->senses, [](const DictionaryEntry::Sense& sense) {
        return sense.definition.startsWith(u"having desirable or positive qualities");
    });
    ASSERT_NE(good, better->senses.end());
    EXPECT_EQ(good->partOfSpeech, QStringLiteral("adjective"));
    const std::vector<DictionaryEntry::Example> firstThree = {{"good news from the hospital"},
                                                              {"a good report card"},
                                                              {"when she was good she was very very good"}};
    EXPECT_EQ(good->examples, firstThree);

    const std::optional<DictionaryEntry> iceCream = source.entry(QStringLiteral("  ice   Cream "));
    ASSERT_TRUE(iceCream.has_value());
    EXPECT_EQ(iceCream->headword, QStringLiteral("ice cream"));
    EXPECT_EQ(partsOfSpeech(*iceCream), std::vector<QString>{"noun"});
}

TEST_F(DictionaryWordNet, WordsWordNetCannotHoldHaveNoEntry)
{
    for (const QString& word :
         {QString(), QStringLiteral("   "), QStringLiteral("xyzzyqx"), QStringLiteral("苹果"),
          QStringLiteral("apple;rm"), QStringLiteral("app\u00E9"), QString(65, u'a'), QString(5000, u'e')}) {
        EXPECT_EQ(source.entry(word), std::nullopt) << word.left(20).toStdString();
    }
    // The source still answers afterwards.
    EXPECT_TRUE(source.entry(QStringLiteral("apple")).has_value());
}

TEST_F(DictionaryWordNet, ThreadsTakeTurns)
{
    const std::vector<QString> words = {"apple", "ran", "geese", "better", "ice cream", "saw"};
    std::vector<std::optional<DictionaryEntry>> expected;
    for (const QString& word : words)
        expected.push_back(source.entry(word));

    constexpr int threadCount = 4;
    constexpr int rounds = 3;
    std::vector<int> mismatches(threadCount, 0);
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            threads.emplace_back([&, thread] {
                for (int round = 0; round < rounds; ++round) {
                    for (std::size_t index = 0; index < words.size(); ++index) {
                        if (source.entry(words[(index + thread) % words.size()]) !=
                            expected[(index + thread) % words.size()])
                            ++mismatches[thread];
                    }
                }
            });
        }
    }
    EXPECT_EQ(mismatches, std::vector<int>(threadCount, 0));
    EXPECT_EQ(expected[2]->headword, QStringLiteral("goose"));
}

} // namespace dictionary_wordnet_test

} // namespace tulvo
