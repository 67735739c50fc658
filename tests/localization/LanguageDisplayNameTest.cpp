#include "localization/LanguageDisplayName.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(LanguageDisplayNameTest, NamesLanguagesInTheGivenLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Row {
        const char* code;
        QLocale locale;
        const char* expected;
    };
    const std::vector<Row> rows{
        // A script keeps the whole identifier's name; otherwise only the language counts.
        {"zh-Hant", english, "Chinese (Traditional)"},
        {"zh-Hans", english, "Chinese (Simplified)"},
        {"sr-Latn-RS", english, "Serbian (Latin, Serbia)"},
        {"zh", english, "Chinese"},
        {"en-US", english, "English"},
        {"pt-BR", english, "Portuguese"},
        {"ja", english, "Japanese"},
        // Capitalised by the locale's rules, the rest of the name unchanged.
        {"de", french, "Allemand"},
        {"en", german, "Englisch"},
        // Codes nobody names come back unchanged.
        {"xx", english, "xx"},
        {"qq-Latn", english, "qq-Latn"},
        {"", english, ""},
        {"123", english, "123"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LanguageDisplayName::of(QString::fromUtf8(row.code), row.locale).toStdString(),
                  row.expected)
            << row.code << " in " << row.locale.name().toStdString();
    }
}

TEST(LanguageDisplayNameTest, PairsJoinSourceAndTargetWithAnArrow)
{
    const QLocale english(QLocale::English);
    EXPECT_EQ(LanguageDisplayName::pair(QStringLiteral("de"), QStringLiteral("ja"), english).toStdString(),
              "German → Japanese");
    EXPECT_EQ(LanguageDisplayName::pair(std::nullopt, QStringLiteral("en"), english).toStdString(),
              "? → English");
}

TEST(LanguageDisplayNameTest, TheInterfaceLocaleFollowsTheAppliedLanguage)
{
    const auto manager = testing::shippedLocalization();
    LocalizationManager& localization = *manager;
    localization.apply(AppLanguage::de);
    EXPECT_EQ(LanguageDisplayName::uiLocale(localization).language(), QLocale::German);
    EXPECT_EQ(LanguageDisplayName::of(QStringLiteral("fr"), localization).toStdString(), "Französisch");
    EXPECT_EQ(LanguageDisplayName::pair(std::nullopt, QStringLiteral("fr"), localization).toStdString(),
              "? → Französisch");

    localization.apply(AppLanguage::zhHant);
    EXPECT_EQ(LanguageDisplayName::uiLocale(localization).language(), QLocale::Chinese);
    EXPECT_EQ(LanguageDisplayName::uiLocale(localization).script(), QLocale::TraditionalChineseScript);

    localization.apply(AppLanguage::en);
    EXPECT_EQ(LanguageDisplayName::uiLocale(localization).language(), QLocale::English);
}

} // namespace tulvo
