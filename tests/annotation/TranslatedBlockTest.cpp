#include "annotation/TranslatedBlock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace tulvo::annotation {
namespace translated_block_test {

TranslatedBlock block(QString source, QString target)
{
    TranslatedBlock b;
    b.source = std::move(source);
    b.target = std::move(target);
    b.targetLanguage = QStringLiteral("en");
    return b;
}

TEST(TranslatedBlockTest, DisplayedTextFallsBackToTheSource)
{
    TranslatedBlock b = block(QStringLiteral("Hallo"), QString());
    EXPECT_EQ(b.displayedText(), QStringLiteral("Hallo"));
    b.target = QStringLiteral("Hello");
    EXPECT_EQ(b.displayedText(), QStringLiteral("Hello"));
    b.showsSource = true;
    EXPECT_EQ(b.displayedText(), QStringLiteral("Hallo"));
}

TEST(TranslatedBlockTest, TranslationBodyDropsTheMarkerAndHorizontalSpace)
{
    struct Case {
        std::optional<QString> marker;
        QString target;
        QString body;
    };
    const std::vector<Case> cases{
        {QStringLiteral("1."), QStringLiteral("1.  Word "), QStringLiteral("Word")},
        {QStringLiteral("1."), QStringLiteral("1.\tTwo\nlines\t"), QStringLiteral("Two\nlines")},
        {QStringLiteral("•"), QStringLiteral("•\u00a0item\n"), QStringLiteral("item\n")},
        {QStringLiteral("2."), QStringLiteral(" 1.  Word "), QStringLiteral(" 1.  Word ")},
        {std::nullopt, QStringLiteral("  Word "), QStringLiteral("  Word ")},
    };
    for (const Case& c : cases) {
        TranslatedBlock b = block(QStringLiteral("x"), c.target);
        b.marker = c.marker;
        EXPECT_EQ(b.translationBody(), c.body) << c.target.toStdString();
    }
}

TEST(TranslatedBlockTest, JoinedKeepsTheNonEmptyTranslationsOneALine)
{
    const QList<TranslatedBlock> blocks{block("a", QStringLiteral("  A  \n")), block("b", QString()),
                                        block("c", QStringLiteral("B")), block("d", QStringLiteral(" \n\t"))};
    EXPECT_EQ(TranslatedBlockText::joined(blocks), QStringLiteral("A\nB"));
    EXPECT_EQ(TranslatedBlockText::joined({}), QString());
    EXPECT_EQ(TranslatedBlockText::joined({block("a", " ")}), QString());
}

TEST(TranslatedBlockTest, EveryFieldCountsForEquality)
{
    const TranslatedBlock base = block(QStringLiteral("Hallo"), QStringLiteral("Hello"));
    std::vector<TranslatedBlock> changed(8, base);
    changed[0].source = "Hallo!";
    changed[1].target = "Hello!";
    changed[2].sourceLanguage = "de";
    changed[3].targetLanguage = "fr";
    changed[4].showsSource = true;
    changed[5].fontSizeLocked = true;
    changed[6].marker = "";
    changed[7].isHidden = true;
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(changed[i], base) << "field " << i;

    // One accented letter spelt composed and decomposed is one text.
    const TranslatedBlock composed = block(QStringLiteral("caf\u00e9"), QStringLiteral("x"));
    const TranslatedBlock decomposed = block(QStringLiteral("cafe\u0301"), QStringLiteral("x"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(hashValue(composed), hashValue(decomposed));
}

TEST(TranslatedBlockJsonTest, WritesOptionalTextsOnlyWhenPresentAndReadsBack)
{
    const TranslatedBlock plain = block(QStringLiteral("Hallo"), QStringLiteral("Hello"));
    const nlohmann::json json = toJson(plain);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"source":"Hallo","target":"Hello","targetLanguage":"en",
        "showsSource":false,"fontSizeLocked":false,"isHidden":false})"));

    TranslatedBlock full = plain;
    full.sourceLanguage = "de";
    full.marker = "1.";
    full.showsSource = true;
    full.isHidden = true;
    for (const TranslatedBlock& b : {plain, full}) {
        const auto read = translatedBlockFromJson(nlohmann::json::parse(toJson(b).dump()), {});
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, b);
    }

    nlohmann::json nulls = json;
    nulls["marker"] = nullptr;
    nulls["sourceLanguage"] = nullptr;
    nulls["extra"] = 1;
    const auto read = translatedBlockFromJson(nulls, {});
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->marker.has_value());
    EXPECT_FALSE(read->sourceLanguage.has_value());
}

TEST(TranslatedBlockJsonTest, RequiredKeysAndTypesAreChecked)
{
    struct Case {
        const char* key;
        nlohmann::json value; // null: the key is removed
        DecodingError::Kind kind;
    };
    const std::vector<Case> cases{
        {"isHidden", nullptr, DecodingError::Kind::keyNotFound},
        {"source", nullptr, DecodingError::Kind::keyNotFound},
        {"targetLanguage", nullptr, DecodingError::Kind::keyNotFound},
        {"showsSource", "yes", DecodingError::Kind::typeMismatch},
        {"marker", 5, DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        nlohmann::json changed = toJson(block("a", "b"));
        if (c.value.is_null())
            changed.erase(c.key);
        else
            changed[c.key] = c.value;
        const auto read = translatedBlockFromJson(changed, {});
        ASSERT_FALSE(read.has_value()) << c.key;
        EXPECT_EQ(read.error().kind, c.kind) << c.key;
    }
}

} // namespace translated_block_test
} // namespace tulvo::annotation
