#include "localization/AppLanguage.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(AppLanguageTest, RawValuesRoundTripInPickerOrder)
{
    const std::vector<std::string> expected{"system", "en", "de", "fr", "es", "ja", "ko", "zh", "zh-Hant"};
    std::vector<std::string> raws;
    for (const AppLanguage language : AppLanguage::allCases()) {
        raws.push_back(rawName(language).toStdString());
        EXPECT_EQ(language.id(), rawName(language));
        const auto back = fromRaw<AppLanguage>(rawName(language));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, language);
    }
    EXPECT_EQ(raws, expected);

    for (const char* unknown : {"System", "EN", "zh-hant", "zhHant", "pt", ""}) {
        EXPECT_FALSE(fromRaw<AppLanguage>(QString::fromLatin1(unknown)).has_value()) << unknown;
    }
    EXPECT_EQ(AppLanguage(), AppLanguage::system);
}

TEST(AppLanguageTest, ResolvedCodesNameTheTableFiles)
{
    std::vector<std::string> codes;
    for (const AppLanguage::Resolved language : AppLanguage::allResolved()) {
        codes.push_back(AppLanguage::code(language).toStdString());
        EXPECT_EQ(fromRaw<AppLanguage::Resolved>(AppLanguage::code(language)), language);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "fr", "es", "ja", "ko", "zh", "zh-Hant"}));
    EXPECT_FALSE(fromRaw<AppLanguage::Resolved>(u"system").has_value());
}

struct ResolveCase {
    QStringList preferred;
    AppLanguage::Resolved expected;
};

TEST(AppLanguageTest, SystemFollowsOnlyTheFirstPreferredLanguage)
{
    using R = AppLanguage::Resolved;
    const std::vector<ResolveCase> cases{
        {{QStringLiteral("zh-Hant-TW")}, R::zhHant},
        {{QStringLiteral("zh-HK")}, R::zhHant},
        {{QStringLiteral("zh-MO")}, R::zhHant},
        {{QStringLiteral("zh_TW")}, R::zhHant},
        {{QStringLiteral("zh-Hans-CN")}, R::zh},
        {{QStringLiteral("zh")}, R::zh},
        {{QStringLiteral("ja-JP")}, R::ja},
        {{QStringLiteral("ko")}, R::ko},
        {{QStringLiteral("DE-at")}, R::de},
        {{QStringLiteral("fr-CA")}, R::fr},
        {{QStringLiteral("es-419")}, R::es},
        {{QStringLiteral("en-GB"), QStringLiteral("de")}, R::en},
        {{QStringLiteral("pt-BR"), QStringLiteral("de-DE")}, R::en},
        {{QStringLiteral("C")}, R::en},
        {{}, R::en},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(AppLanguage::resolved(c.preferred), c.expected) << c.preferred.join(u',').toStdString();
        EXPECT_EQ(AppLanguage(AppLanguage::system).resolvedWith(c.preferred), c.expected);
    }
    // A concrete setting is itself whatever the desktop prefers.
    EXPECT_EQ(AppLanguage(AppLanguage::ko).resolvedWith({QStringLiteral("de")}), R::ko);
    EXPECT_EQ(AppLanguage(AppLanguage::zhHant).resolved(), R::zhHant);
    EXPECT_EQ(AppLanguage(AppLanguage::en).resolved(), R::en);
}

TEST(AppLanguageTest, NamesAndRecognitionLanguages)
{
    const auto texts = testing::shippedLocalization();
    struct Row {
        AppLanguage language;
        const char* name;
        const char* ocr;
    };
    const std::vector<Row> rows{
        {AppLanguage::en, "English", "en-US"},    {AppLanguage::de, "Deutsch", "de-DE"},
        {AppLanguage::fr, "Français", "fr-FR"},   {AppLanguage::es, "Español", "es-ES"},
        {AppLanguage::ja, "日本語", "ja-JP"},     {AppLanguage::ko, "한국어", "ko-KR"},
        {AppLanguage::zh, "简体中文", "zh-Hans"}, {AppLanguage::zhHant, "繁體中文", "zh-Hant"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.language.displayName(*texts).toStdString(), row.name);
        EXPECT_EQ(row.language.ocrLanguage().toStdString(), row.ocr);
    }
    // "system" is the one localized name, and recognises the language it resolves to.
    EXPECT_EQ(AppLanguage(AppLanguage::system).displayName(*texts).toStdString(), "System Default");
    EXPECT_EQ(AppLanguage(AppLanguage::system).ocrLanguage(),
              AppLanguage::ocrLanguage(AppLanguage(AppLanguage::system).resolved()));
}

} // namespace tulvo
