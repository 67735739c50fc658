// The dictionary parser over sample definitions in the two shapes it reads: English entries with
// bars, parts of speech, inflections, numbered senses and section heads, and Chinese entries with
// pinyin, circled numbers and ideographic punctuation.

#include "translation/SystemDictionaryParser.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tulvo {

namespace system_dictionary_parser_test {

using Entry = DictionaryEntry;
using Sense = DictionaryEntry::Sense;

struct ParseCase {
    const char* name;
    QString text;
    QString headword;
    Entry expected;
};

// Eight well-formed phrase items.
const QString eightPhrases = QStringLiteral(
    "PHRASES one two: a. three four: b. five six: c. seven eight: d. nine ten: e. eleven twelve: f. "
    "thirteen fourteen: g. fifteen sixteen: h.");

std::vector<ParseCase> parseCases()
{
    return {
        {"blankTextGivesEmptyEntry", QStringLiteral(" \n\t \u2029\r\n "), "apple", {"apple", {}, {}, {}, {}}},
        {"headwordAsSpelledAndBarredPronunciation",
         QStringLiteral("Apple | ˈapəl | noun a round fruit"),
         "apple",
         {"Apple", {{"", "ˈapəl"}}, {}, {{"noun", "a round fruit", {}}}, {}}},
        {"headwordIsAPlainPrefix", "apples are red", "apple", {"apple", {}, {}, {{"", "s are red", {}}}, {}}},
        {"headwordNotAtStart", "a red fruit", "apple", {"apple", {}, {}, {{"", "a red fruit", {}}}, {}}},
        {"twoPronunciations",
         "| a, b , | noun fruit",
         "x",
         {"x", {{"", "a"}, {"", "b"}}, {}, {{"noun", "fruit", {}}}, {}}},
        {"unclosedBarIsNoPronunciation",
         "| a, b noun: fruit",
         "x",
         {"x", {}, {}, {{"", "| a, b noun", {{"fruit"}}}}, {}}},
        {"homographNumberBeforePronunciation",
         QStringLiteral("apple 2 | ˈapəl | noun fruit"),
         "apple",
         {"apple", {{"", "ˈapəl"}}, {}, {{"noun", "fruit", {}}}, {}}},
        {"pinyinAfterChineseHeadword",
         QStringLiteral("你好 nǐhǎo hello"),
         QStringLiteral("你好"),
         {QStringLiteral("你好"), {{"", QStringLiteral("nǐhǎo")}}, {}, {{"", "hello", {}}}, {}}},
        {"decomposedToneMarksArePinyin",
         QStringLiteral("你好 ni\u030Chao\u030C hello"),
         QStringLiteral("你好"),
         {QStringLiteral("你好"), {{"", QStringLiteral("ni\u030Chao\u030C")}}, {}, {{"", "hello", {}}}, {}}},
        {"noPinyinAfterLatinHeadword",
         QStringLiteral("hello nǐhǎo hi"),
         "hello",
         {"hello", {}, {}, {{"", QStringLiteral("nǐhǎo hi"), {}}}, {}}},
        {"digitIsNotPinyin",
         QStringLiteral("你好 ni3hao hello"),
         QStringLiteral("你好"),
         {QStringLiteral("你好"), {}, {}, {{"", "ni3hao hello", {}}}, {}}},
        {"twentyFourLettersArePinyin",
         QStringLiteral("你好 ") + QString(24, u'a') + QStringLiteral(" hello"),
         QStringLiteral("你好"),
         {QStringLiteral("你好"), {{"", QString(24, u'a')}}, {}, {{"", "hello", {}}}, {}}},
        {"twentyFiveLettersAreNotPinyin",
         QStringLiteral("你好 ") + QString(25, u'a'),
         QStringLiteral("你好"),
         {QStringLiteral("你好"), {}, {}, {{"", QString(25, u'a'), {}}}, {}}},
        {"pluralAndNumberedSensesWithExamples",
         "noun (plural apples) 1 a fruit: she ate an apple | apple pie 2 a tree",
         "apple",
         {"apple",
          {},
          {{"plural", "apples"}},
          {{"noun", "a fruit", {{"she ate an apple"}, {"apple pie"}}}, {"noun", "a tree", {}}},
          {}}},
        {"pendingLabelIsUsedOnce",
         "adjective (comparative; bigger, biggest) (superlative biggest |ˈbɪɡɪst|) large",
         "big",
         {"big",
          {},
          {{"comparative", "bigger"}, {"", "biggest"}, {"superlative", "biggest"}},
          {{"adjective", "large", {}}},
          {}}},
        {"pastParticipleBeforePast",
         "verb (past participle run; past ran) move fast",
         "run",
         {"run", {}, {{"past participle", "run"}, {"past", "ran"}}, {{"verb", "move fast", {}}}, {}}},
        {"singleRemarkIsAForm",
         "noun (informal) a thing",
         "stuff",
         {"stuff", {}, {{"", "informal"}}, {{"noun", "a thing", {}}}, {}}},
        {"remarkOfSeveralWordsStaysInBody",
         "noun (also apple tree) a tree",
         "apple",
         {"apple", {}, {}, {{"noun", "(also apple tree) a tree", {}}}, {}}},
        {"partOfSpeechIsAPlainPrefix",
         "verbal communication",
         "x",
         {"x", {}, {}, {{"verb", "al communication", {}}}, {}}},
        {"unnumberedDefinitionRunsToTheColon",
         "noun a fruit: an apple a day | pie",
         "apple",
         {"apple", {}, {}, {{"noun", "a fruit", {{"an apple a day"}, {"pie"}}}}, {}}},
        {"barsWithoutColonStartTheExamples",
         "noun a fruit | an apple a day | pie",
         "apple",
         {"apple", {}, {}, {{"noun", "a fruit", {{"an apple a day"}, {"pie"}}}}, {}}},
        {"circledSenseWithFullStops",
         QStringLiteral("① 名 苹果。例句一。例句二"),
         QStringLiteral("苹果"),
         {QStringLiteral("苹果"),
          {},
          {},
          {{QStringLiteral("名"),
            QStringLiteral("苹果。"),
            {{QStringLiteral("例句一")}, {QStringLiteral("例句二")}}}},
          {}}},
        {"fullWidthColonAndCircledSenses",
         QStringLiteral("跑 pǎo ① 动 快走：他跑得很快|她在跑步 ② 名 跑步"),
         QStringLiteral("跑"),
         {QStringLiteral("跑"),
          {{"", QStringLiteral("pǎo")}},
          {},
          {{QStringLiteral("动"),
            QStringLiteral("快走"),
            {{QStringLiteral("他跑得很快")}, {QStringLiteral("她在跑步")}}},
           {QStringLiteral("名"), QStringLiteral("跑步"), {}}},
          {}}},
        {"singleDigitsBetweenSpacesNumberSenses",
         "noun 1 x 2 done in 3 ways",
         "w",
         {"w", {}, {}, {{"noun", "x", {}}, {"noun", "done in", {}}, {"noun", "ways", {}}}, {}}},
        {"twoDigitNumberIsText", "noun 10 x", "w", {"w", {}, {}, {{"noun", "10 x", {}}}, {}}},
        {"textAfterABulletIsDropped",
         QStringLiteral("noun 1 a fruit • a sub-sense 2 • only this • not this"),
         "w",
         {"w", {}, {}, {{"noun", "a fruit", {}}, {"noun", "only this", {}}}, {}}},
        {"examplesCappedAtThreeAndOneCharacterDropped",
         "noun a thing: a | one. | two | three | four",
         "w",
         {"w", {}, {}, {{"noun", "a thing", {{"one"}, {"two"}, {"three"}}}}, {}}},
        {"trailingSectionsNeverReachTheEntry",
         "noun a fruit PHRASES apple of my eye: loved one. USAGE big apple: a city. DERIVATIVES appley: x",
         "apple",
         {"apple", {}, {}, {{"noun", "a fruit", {}}}, {{"apple of my eye", ""}}}},
        {"trailingSectionBeforePhrases",
         "noun a fruit ORIGIN Old English PHRASES apple of my eye: loved one.",
         "apple",
         {"apple", {}, {}, {{"noun", "a fruit", {}}}, {}}},
        {"phrasesAndPhrasalVerbs",
         "verb move PHRASAL VERBS go off: explode. PHRASES go far: succeed. go: x",
         "go",
         {"go", {}, {}, {{"verb", "move", {}}}, {{"go far", ""}, {"go off", ""}}}},
        {"phraseNotesAndPronunciationsRemoved",
         QStringLiteral("noun cart PHRASES upset the |ˈʌp| apple cart [informal]: spoil a plan."),
         "cart",
         {"cart", {}, {}, {{"noun", "cart", {}}}, {{"upset the apple cart", ""}}}},
        {"phraseItemsFiltered",
         QStringLiteral(
             "noun n PHRASES no colon here. a b: too short. ab c: long enough. single: one word. ") +
             QString(100, u'x') + u' ' + QString(60, u'y') + QStringLiteral(": too long."),
         "w",
         {"w", {}, {}, {{"noun", "n", {}}}, {{"ab c", ""}}}},
        {"sixPhrasesAtMost",
         QStringLiteral("noun n ") + eightPhrases,
         "w",
         {"w",
          {},
          {},
          {{"noun", "n", {}}},
          {{"one two", ""},
           {"three four", ""},
           {"five six", ""},
           {"seven eight", ""},
           {"nine ten", ""},
           {"eleven twelve", ""}}}},
    };
}

void PrintTo(const ParseCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

// Compared in the stored form, which names every field, so a failure shows what differs.
std::string described(const Entry& entry)
{
    return entry.toJson().dump();
}

class SystemDictionaryParserParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SystemDictionaryParserParse, BuildsTheEntry)
{
    const ParseCase& testCase = GetParam();
    EXPECT_EQ(described(SystemDictionaryParser::parse(testCase.text, testCase.headword)),
              described(testCase.expected));
}

INSTANTIATE_TEST_SUITE_P(Samples, SystemDictionaryParserParse, ::testing::ValuesIn(parseCases()),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(SystemDictionaryParser, AnyTextGivesAnEntry)
{
    // Text that fits no rule is at worst one sense holding the whole body.
    const Entry entry = SystemDictionaryParser::parse(QStringLiteral("((( ]]] :::"), QStringLiteral("x"));
    EXPECT_EQ(entry.headword, QStringLiteral("x"));
    EXPECT_TRUE(entry.phonetics.empty());

    for (const QString& text :
         {QStringLiteral("|"), QStringLiteral("①"), QStringLiteral("PHRASES"), QStringLiteral("noun ("),
          QStringLiteral("1 2 3"), QStringLiteral("。。:|")}) {
        const Entry odd = SystemDictionaryParser::parse(text, QString());
        for (const Sense& sense : odd.senses)
            EXPECT_FALSE(sense.definition.isEmpty()) << text.toStdString();
    }
}

} // namespace system_dictionary_parser_test

} // namespace tulvo
