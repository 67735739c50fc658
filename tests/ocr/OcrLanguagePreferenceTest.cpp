#include "ocr/OCRLanguagePreference.h"
#include "platform/OCREngine.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(OcrLanguagePreference, TheListInForceFallsBackToDefaultsAndAddsEnglish)
{
    struct Case {
        const char* name;
        std::optional<QStringList> stored;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, {u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs}},
        {"empty list", QStringList{}, {u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs}},
        {"no English", QStringList{u"fr-FR"_qs}, {u"fr-FR"_qs, u"en-US"_qs}},
        {"English already there", QStringList{u"de-DE"_qs, u"en-US"_qs}, {u"de-DE"_qs, u"en-US"_qs}},
        {"any English region counts", QStringList{u"en-GB"_qs, u"ja-JP"_qs}, {u"en-GB"_qs, u"ja-JP"_qs}},
        {"the prefix test is case-sensitive", QStringList{u"EN-us"_qs}, {u"EN-us"_qs, u"en-US"_qs}},
        {"repeats and order kept",
         QStringList{u"ko-KR"_qs, u"en-US"_qs, u"ko-KR"_qs},
         {u"ko-KR"_qs, u"en-US"_qs, u"ko-KR"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRLanguagePreference::languages(c.stored), c.expected) << c.name;
}

TEST(OcrLanguagePreference, AddingTheAppLanguageGivesTheListInForceToStore)
{
    struct Case {
        const char* name;
        std::optional<QStringList> stored;
        QString code;
        std::optional<QStringList> expected; // none: nothing to store
    };
    const std::vector<Case> cases{
        {"new language, nothing stored", std::nullopt, u"ja-JP"_qs,
         QStringList{u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs, u"ja-JP"_qs}},
        {"already a default, nothing stored", std::nullopt, u"zh-Hans"_qs, std::nullopt},
        {"English supplied by reading is stored too", QStringList{u"fr-FR"_qs}, u"de-DE"_qs,
         QStringList{u"fr-FR"_qs, u"en-US"_qs, u"de-DE"_qs}},
        {"present: nothing changes", QStringList{u"fr-FR"_qs}, u"fr-FR"_qs, std::nullopt},
        {"the baseline is present when read", QStringList{u"fr-FR"_qs}, u"en-US"_qs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRLanguagePreference::addingAppLanguage(c.stored, c.code), c.expected) << c.name;
}

TEST(OcrLanguageMapping, IdentifiersMapToTheEngineLanguageData)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"en-US"_qs, u"eng"_qs},          {u"zh-Hans"_qs, u"chi_sim"_qs},
        {u"zh-Hant"_qs, u"chi_tra"_qs},    {u"de-DE"_qs, u"deu"_qs},
        {u"fr-FR"_qs, u"fra"_qs},          {u"es-ES"_qs, u"spa"_qs},
        {u"ja-JP"_qs, u"jpn"_qs},          {u"ko-KR"_qs, u"kor"_qs},
        {u"en-GB"_qs, u"eng"_qs},          {u"en"_qs, u"eng"_qs},
        {u"zh"_qs, u"chi_sim"_qs},         {u"zh-CN"_qs, u"chi_sim"_qs},
        {u"zh-TW"_qs, u"chi_tra"_qs},      {u"zh_HK"_qs, u"chi_tra"_qs},
        {u"zh-Hant-HK"_qs, u"chi_tra"_qs}, {u"zh-Hans-HK"_qs, u"chi_sim"_qs},
        {u"xx-YY"_qs, std::nullopt},       {u""_qs, std::nullopt},
        {u"-US"_qs, std::nullopt},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(OCRLanguagePreference::engineLanguage(identifier), expected) << identifier.toStdString();

    EXPECT_EQ(OCRLanguagePreference::languageIdentifier(u"chi_tra"), u"zh-Hant"_qs);
    EXPECT_EQ(OCRLanguagePreference::languageIdentifier(u"osd"), std::nullopt);
}

TEST(OcrLanguageMapping, EngineLanguagesKeepOrderDropRepeatsAndMissingData)
{
    const QStringList installed{u"chi_sim"_qs, u"eng"_qs};
    EXPECT_EQ(OCRLanguagePreference::engineLanguages({u"en-GB"_qs, u"de-DE"_qs, u"zh-Hans"_qs, u"en-US"_qs},
                                                     installed),
              (QStringList{u"eng"_qs, u"chi_sim"_qs}));
    EXPECT_TRUE(OCRLanguagePreference::engineLanguages({u"de-DE"_qs}, installed).isEmpty());
}

TEST(OcrLanguageMapping, SupportedLanguagesAreTheInstalledKnownOnesElseTheDefaults)
{
    EXPECT_EQ(OCRLanguagePreference::supported(QStringList{u"osd"_qs, u"chi_tra"_qs, u"eng"_qs, u"deu"_qs}),
              (QStringList{u"en-US"_qs, u"de-DE"_qs, u"zh-Hant"_qs}));
    EXPECT_EQ(OCRLanguagePreference::supported(std::nullopt), OCRLanguagePreference::defaultLanguages());
    EXPECT_EQ(OCRLanguagePreference::supported(QStringList{}), OCRLanguagePreference::defaultLanguages());
    EXPECT_EQ(OCRLanguagePreference::supported(QStringList{u"osd"_qs}),
              OCRLanguagePreference::defaultLanguages());
}

TEST(OcrLanguageMapping, MissingLanguagesNameTheDebianPackageThatInstallsThem)
{
    EXPECT_EQ(OCRLanguagePreference::missingLanguages({u"eng"_qs, u"chi_sim"_qs, u"chi_tra"_qs, u"osd"_qs}),
              (QStringList{u"fr-FR"_qs, u"it-IT"_qs, u"de-DE"_qs, u"es-ES"_qs, u"pt-BR"_qs, u"ja-JP"_qs,
                           u"ko-KR"_qs, u"ru-RU"_qs, u"uk-UA"_qs, u"th-TH"_qs, u"vi-VN"_qs, u"ar-SA"_qs}));
    EXPECT_EQ(OCRLanguagePreference::missingLanguages({}).size(), 15);

    // The package names are Debian's: the engine name, its underscore written as a hyphen.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"en-US"_qs, u"tesseract-ocr-eng"_qs},
        {u"de-DE"_qs, u"tesseract-ocr-deu"_qs},
        {u"zh-Hans"_qs, u"tesseract-ocr-chi-sim"_qs},
        {u"zh-Hant"_qs, u"tesseract-ocr-chi-tra"_qs},
        {u"pt-BR"_qs, u"tesseract-ocr-por"_qs},
        {u"ar-SA"_qs, u"tesseract-ocr-ara"_qs},
        {u"en-GB"_qs, std::nullopt},
        {u"xx"_qs, std::nullopt},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(OCRLanguagePreference::debianPackage(identifier), expected) << identifier.toStdString();
    for (const QString& identifier : OCRLanguagePreference::missingLanguages({})) {
        const auto package = OCRLanguagePreference::debianPackage(identifier);
        ASSERT_TRUE(package) << identifier.toStdString();
        EXPECT_EQ(*package, u"tesseract-ocr-"_qs +
                                OCRLanguagePreference::engineLanguage(identifier)->replace(u'_', u'-'));
    }
}

} // namespace tulvo::testing
