// Language detection over a recogniser the test controls: the letter gate, the confidence gates, the
// East Asian script count and how it overrides an unsure recogniser.

#include "translation/LanguageDetection.h"

#include "fakes/FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace language_detection_test {

struct DetectCase {
    const char* name;
    QString text;
    std::vector<LanguageHypothesis> hypotheses;
    std::optional<QString> expected;
};

const QString twentyLetters = QStringLiteral("Lorem ipsum dolor sitam");
const QString nineteenLetters = QStringLiteral("Lorem ipsum dolor sita");
const QString fourHan = QStringLiteral("画蛇添足");

void PrintTo(const DetectCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

std::vector<DetectCase> detectCases()
{
    return {
        {"confidentCodeIsNormalised", twentyLetters, {{"pt-BR", 0.9}}, QStringLiteral("pt")},
        {"confidentScriptSurvives", twentyLetters, {{"zh_hant_TW", 0.6}}, QStringLiteral("zh-Hant")},
        {"exactlyHalfIsConfident", QStringLiteral("abcd"), {{"en", 0.5}}, QStringLiteral("en")},
        {"highestProbabilityWins",
         twentyLetters,
         {{"fr", 0.2}, {"de", 0.6}, {"it", 0.1}},
         QStringLiteral("de")},
        {"tieKeepsFirstMet", twentyLetters, {{"fr", 0.4}, {"de", 0.4}}, QStringLiteral("fr")},
        {"unsureHanIsChineseByScript", fourHan, {{"ja", 0.4}}, QStringLiteral("zh-Hans")},
        {"unsureTraditionalSurvives", fourHan, {{"zh-Hant", 0.4}}, QStringLiteral("zh-Hant")},
        {"unsureSimplifiedFromRecogniser", fourHan, {{"zh-Hans", 0.2}}, QStringLiteral("zh-Hans")},
        // Eight Han among 24 letters: a third, so the script count answers before the tentative gate.
        {"scriptBeatsTentativeGate",
         fourHan + fourHan + QStringLiteral("Lorem ipsum dolor s"),
         {{"en", 0.45}},
         QStringLiteral("zh-Hans")},
        {"noHypothesisFallsBackToScript", fourHan, {}, QStringLiteral("zh-Hans")},
        {"noHypothesisNoScriptIsNone", twentyLetters, {}, std::nullopt},
        {"tentativeWithTwentyLetters", twentyLetters, {{"nl", 0.3}}, QStringLiteral("nl")},
        {"tentativeBelowThirtyIsNone", twentyLetters, {{"nl", 0.29}}, std::nullopt},
        {"tentativeTooFewLettersIsNone", nineteenLetters, {{"nl", 0.45}}, std::nullopt},
        // One kana among ten East Asian letters is Japanese; one among eleven is not.
        {"tenthKanaIsJapanese", QStringLiteral("日本語漢字文章例示の"), {{"zh", 0.1}}, QStringLiteral("ja")},
        {"fewerKanaIsChinese",
         QStringLiteral("日本語漢字文章例示文の"),
         {{"ko", 0.1}},
         QStringLiteral("zh-Hans")},
        {"halfHangulIsKorean", QStringLiteral("韓國한국"), {{"zh-Hant", 0.2}}, QStringLiteral("ko")},
    };
}

class LanguageDetectionDetect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(LanguageDetectionDetect, AnswersAsTheGatesSay)
{
    const DetectCase& testCase = GetParam();
    FakeLanguageRecognizer recognizer(testCase.hypotheses);

    EXPECT_EQ(LanguageDetector::detect(testCase.text, recognizer), testCase.expected);
    ASSERT_EQ(recognizer.texts().size(), 1u);
    EXPECT_EQ(recognizer.texts().front(), testCase.text);
    EXPECT_EQ(recognizer.maximums().front(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageDetectionDetect, ::testing::ValuesIn(detectCases()),
                         [](const ::testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

TEST(LanguageDetection, FewerThanFourLettersNeverReachTheRecogniser)
{
    FakeLanguageRecognizer recognizer({{"en", 0.99}});
    for (const QString& text : {QString(), QStringLiteral("ab."), QStringLiteral("12 34 56 78 !?"),
                                QStringLiteral("中文字"), QStringLiteral("  a b c  ")}) {
        EXPECT_EQ(LanguageDetector::detect(text, recognizer), std::nullopt) << text.toStdString();
    }
    EXPECT_TRUE(recognizer.texts().empty());

    EXPECT_EQ(LanguageDetector::detect(QStringLiteral("a b c d"), recognizer), QStringLiteral("en"));
    EXPECT_EQ(recognizer.texts().size(), 1u);
}

TEST(LanguageDetection, RecogniserSeesTheFirstTwoThousandCharacters)
{
    // Each "e" with a combining accent is one character of two code units.
    QString text;
    for (int index = 0; index < 2100; ++index)
        text += QStringLiteral("e\u0301");
    FakeLanguageRecognizer recognizer({{"fr", 0.9}});

    EXPECT_EQ(LanguageDetector::detect(text, recognizer), QStringLiteral("fr"));
    ASSERT_EQ(recognizer.texts().size(), 1u);
    EXPECT_EQ(recognizer.texts().front(), text.left(4000));
}

TEST(LanguageDetection, ScriptCountReadsBeyondWhatTheRecogniserSees)
{
    const QString text = QString(2000, u'a') + QString(1500, QChar(0x4E2D));
    FakeLanguageRecognizer recognizer({{"en", 0.25}});

    EXPECT_EQ(LanguageDetector::detect(text, recognizer), QStringLiteral("zh-Hans"));
    EXPECT_EQ(recognizer.texts().front(), QString(2000, u'a'));
}

TEST(LanguageDetection, ScriptGuessCountsEastAsianLetters)
{
    const struct {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("1234 ?!"), std::nullopt},
        {QStringLiteral("hello"), std::nullopt},
        // Two East Asian letters among eight is under a third; among six it is exactly a third.
        {QStringLiteral("abcdef中文"), std::nullopt},
        {QStringLiteral("abcd中文"), QStringLiteral("zh-Hans")},
        // Digits and punctuation are not letters and do not dilute the count.
        {QStringLiteral("中文 1234567890 !!!"), QStringLiteral("zh-Hans")},
        {QStringLiteral("ひらがな"), QStringLiteral("ja")},
        {QStringLiteral("カタカナー"), QStringLiteral("ja")},
        {QStringLiteral("한국어"), QStringLiteral("ko")},
        // Conjoining jamo count as hangul.
        {QStringLiteral("\u1100\u1161\u4E2D"), QStringLiteral("ko")},
        {QStringLiteral("한中文"), QStringLiteral("zh-Hans")},
        // Kana win over hangul when both qualify.
        {QStringLiteral("の한"), QStringLiteral("ja")},
        // Han beyond the basic plane and compatibility ideographs.
        {QString::fromUcs4(U"\U00020000\U0002A6D6\uF900"), QStringLiteral("zh-Hans")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(LanguageDetector::scriptGuess(testCase.text), testCase.expected)
            << testCase.text.toStdString();
}

} // namespace language_detection_test

} // namespace tulvo
