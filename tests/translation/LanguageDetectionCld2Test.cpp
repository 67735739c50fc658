// Language detection over the real CLD2 recogniser: a few sentences per language, and the codes CLD2
// spells its own way arriving in translation's normalised form.

#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "translation/LanguageDetection.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace language_detection_cld2_test {

struct Sample {
    QString expected;
    std::vector<QString> sentences;
};

TEST(LanguageDetectionCld2, DetectsSentencesOfEachLanguage)
{
    const std::vector<Sample> samples = {
        {"en",
         {"The quick brown fox jumps over the lazy dog near the river bank.",
          "Please send me the report before the meeting tomorrow morning.", "Thank you very much"}},
        {"fr",
         {"Le chat est assis sur le tapis et regarde la pluie tomber.",
          "Nous allons au marché chaque samedi pour acheter des légumes frais."}},
        {"de",
         {"Der Hund läuft schnell über die grüne Wiese zum Haus.",
          "Könnten Sie mir bitte sagen, wie spät es ist?"}},
        {"es",
         {"El perro corre rápidamente por el parque todas las mañanas.",
          "Gracias por tu ayuda con el proyecto de la escuela."}},
        {"ru", {"Это очень интересная книга о истории России.", "Мы поедем на море следующим летом."}},
        {"he", {"שלום עולם, זה טקסט בעברית לבדיקה של זיהוי שפה"}},
        {"zh-Hans", {"今天天气很好，我们去公园散步吧。", "这是一本关于中国历史的书。"}},
        {"zh-Hant", {"今天天氣很好，我們去公園散步吧。", "這是一本關於中國歷史的書。"}},
        {"ja", {"今日はとても良い天気ですね。散歩に行きましょう。", "ありがとうございます"}},
        {"ko", {"오늘은 날씨가 아주 좋습니다. 산책하러 갑시다.", "감사합니다"}},
    };
    Cld2LanguageRecognizer recognizer;
    for (const Sample& sample : samples) {
        for (const QString& sentence : sample.sentences)
            EXPECT_EQ(LanguageDetector::detect(sentence, recognizer), sample.expected)
                << sentence.toStdString();
    }
}

TEST(LanguageDetectionCld2, HypothesesAreBoundedAndNamed)
{
    Cld2LanguageRecognizer recognizer;
    const QString mixed = QStringLiteral(
        "The committee met on Tuesday to discuss the budget for next year. Le comité s'est réuni mardi pour "
        "discuter du budget de l'année prochaine. Der Ausschuss trat am Dienstag zusammen.");

    const std::vector<LanguageHypothesis> three = recognizer.hypotheses(mixed, 3);
    ASSERT_GE(three.size(), 2u);
    for (const LanguageHypothesis& hypothesis : three) {
        EXPECT_GT(hypothesis.probability, 0.0);
        EXPECT_LE(hypothesis.probability, 1.0);
        EXPECT_FALSE(hypothesis.code.isEmpty());
    }
    const std::vector<LanguageHypothesis> one = recognizer.hypotheses(mixed, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front(), three.front());

    // Text with no language at all, and nothing, give no hypothesis rather than a default language.
    EXPECT_TRUE(recognizer.hypotheses(QStringLiteral("1234 5678 !!! ???"), 3).empty());
    EXPECT_TRUE(recognizer.hypotheses(QString(), 3).empty());
    EXPECT_TRUE(recognizer.hypotheses(mixed, 0).empty());
}

} // namespace language_detection_cld2_test

} // namespace tulvo
