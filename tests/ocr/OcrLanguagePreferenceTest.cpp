#include "ocr/OCRLanguagePreference.h"
#include "platform/OCREngine.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tulvo::testing {

class OcrLanguagePreferenceTest : public ::testing::Test {
protected:
    QStringList stored() const
    {
        const auto value =
            defaults.persistentObjectForKey(QString::fromLatin1(OCRLanguagePreference::kDefaultsKey));
        if (!value) return {QStringLiteral("<nothing>")};
        const auto json = nlohmann::json::parse(std::get<QByteArray>(*value).toStdString());
        QStringList list;
        for (const auto& element : json)
            list.append(QString::fromStdString(element.get<std::string>()));
        return list;
    }
    void storeRaw(UserDefaults::Value value)
    {
        defaults.setObject(QString::fromLatin1(OCRLanguagePreference::kDefaultsKey), std::move(value));
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
};

TEST_F(OcrLanguagePreferenceTest, ReadingFallsBackToDefaultsAndAddsEnglishWithoutStoringIt)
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
    for (const Case& c : cases) {
        if (c.stored)
            OCRLanguagePreference::setLanguages(defaults, *c.stored);
        else
            defaults.removeObject(QString::fromLatin1(OCRLanguagePreference::kDefaultsKey));
        EXPECT_EQ(OCRLanguagePreference::languages(defaults), c.expected) << c.name;
        // Reading stores nothing.
        EXPECT_EQ(stored(), c.stored.value_or(QStringList{u"<nothing>"_qs})) << c.name;
    }
}

TEST_F(OcrLanguagePreferenceTest, StoredValueThatIsNoListOfTextsCountsAsEmpty)
{
    const std::vector<std::pair<const char*, UserDefaults::Value>> cases{
        {"a number", std::int64_t{3}},
        {"a plain text", u"fr-FR"_qs},
        {"broken JSON", QByteArray("[\"fr-FR\"")},
        {"a JSON object", QByteArray("{\"a\":\"fr-FR\"}")},
        {"a list with a number", QByteArray("[\"fr-FR\", 3]")},
    };
    for (const auto& [name, value] : cases) {
        storeRaw(value);
        EXPECT_EQ(OCRLanguagePreference::languages(defaults), OCRLanguagePreference::defaultLanguages())
            << name;
    }
    // The list as text reads like the list as data.
    storeRaw(u"[\"fr-FR\"]"_qs);
    EXPECT_EQ(OCRLanguagePreference::languages(defaults), (QStringList{u"fr-FR"_qs, u"en-US"_qs}));
}

TEST_F(OcrLanguagePreferenceTest, AddingTheAppLanguageStoresTheListInForce)
{
    struct Case {
        const char* name;
        std::optional<QStringList> stored;
        QString code;
        QStringList expectedStored; // "<nothing>" when nothing is stored
    };
    const std::vector<Case> cases{
        {"new language, nothing stored",
         std::nullopt,
         u"ja-JP"_qs,
         {u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs, u"ja-JP"_qs}},
        {"already a default, nothing stored", std::nullopt, u"zh-Hans"_qs, {u"<nothing>"_qs}},
        {"English supplied by reading is stored too",
         QStringList{u"fr-FR"_qs},
         u"de-DE"_qs,
         {u"fr-FR"_qs, u"en-US"_qs, u"de-DE"_qs}},
        {"present: nothing changes", QStringList{u"fr-FR"_qs}, u"fr-FR"_qs, {u"fr-FR"_qs}},
        {"the baseline is present when read", QStringList{u"fr-FR"_qs}, u"en-US"_qs, {u"fr-FR"_qs}},
    };
    for (const Case& c : cases) {
        if (c.stored)
            OCRLanguagePreference::setLanguages(defaults, *c.stored);
        else
            defaults.removeObject(QString::fromLatin1(OCRLanguagePreference::kDefaultsKey));
        OCRLanguagePreference::addForAppLanguage(defaults, c.code);
        EXPECT_EQ(stored(), c.expectedStored) << c.name;
    }
}

TEST_F(OcrLanguagePreferenceTest, WritingStoresTheListUnchangedAndSurvivesAReload)
{
    OCRLanguagePreference::setLanguages(defaults, {u"ko-KR"_qs, u"ko-KR"_qs});
    EXPECT_EQ(stored(), (QStringList{u"ko-KR"_qs, u"ko-KR"_qs}));
    UserDefaults reloaded(folder.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(OCRLanguagePreference::languages(reloaded),
              (QStringList{u"ko-KR"_qs, u"ko-KR"_qs, u"en-US"_qs}));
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

} // namespace tulvo::testing
