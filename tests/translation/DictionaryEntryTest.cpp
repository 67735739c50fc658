// Dictionary entries: what counts as empty or bilingual, the ids of the texts to translate and how
// answers are written back by them, and the stored JSON form.

#include "translation/DictionaryEntry.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tulvo {

namespace dictionary_entry_test {

using Entry = DictionaryEntry;

// Two examples of sense 0 around a skipped empty one, a sense without definition, a blank example
// (sent as it is) and an empty phrase between two others: every kind of gap in the ids.
Entry appleEntry()
{
    return Entry{
        "apple",
        {{"", "ˈapəl"}},
        {{"plural", "apples"}},
        {
            {"noun", "a fruit", {{"she ate an apple"}, {""}, {"apple pie"}}},
            {"noun", "", {{"an apple tree"}, {"  "}}},
            {"noun", "a tree", {}},
        },
        {{"apple of my eye", ""}, {"", ""}, {"upset the apple cart", ""}},
    };
}

std::vector<std::pair<QString, QString>> idsAndTexts(const std::vector<TranslationRequest>& requests)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const TranslationRequest& request : requests)
        pairs.emplace_back(request.id, request.text);
    return pairs;
}

TEST(DictionaryBilingual, ListsNonEmptyTextsUnderTheirPositions)
{
    const std::vector<std::pair<QString, QString>> expected = {
        {"sense.0", "a fruit"},          {"example.0.0", "she ate an apple"},
        {"example.0.2", "apple pie"},    {"example.1.0", "an apple tree"},
        {"example.1.1", "  "},           {"sense.2", "a tree"},
        {"phrase.0", "apple of my eye"}, {"phrase.2", "upset the apple cart"},
    };
    EXPECT_EQ(idsAndTexts(DictionaryBilingual::requestTexts(appleEntry())), expected);

    Entry onlyPronounced = appleEntry();
    onlyPronounced.senses.clear();
    onlyPronounced.phrases.clear();
    EXPECT_TRUE(DictionaryBilingual::requestTexts(onlyPronounced).empty());
}

TEST(DictionaryBilingual, WritesAnswersBackByTheirIds)
{
    const QHash<QString, QString> answers = {
        {"sense.0", "一种水果"},   {"example.0.0", "她吃了一个苹果"},
        {"example.0.2", "苹果派"}, {"example.1.1", "空白"},
        {"sense.2", "一棵树"},     {"phrase.2", "搅乱计划"},
        {"example.0.5", "无处"},   {"sense.9", "无处"},
        {"phrase.1", "空的短语"},  {"headword", "苹果"},
    };
    const Entry translated = DictionaryBilingual::applying(answers, appleEntry());

    Entry expected = appleEntry();
    expected.senses[0].translation = "一种水果";
    expected.senses[0].examples[0].translation = "她吃了一个苹果";
    expected.senses[0].examples[2].translation = "苹果派";
    expected.senses[1].examples[1].translation = "空白";
    expected.senses[2].translation = "一棵树";
    expected.phrases[1].translation = "空的短语";
    expected.phrases[2].translation = "搅乱计划";
    EXPECT_EQ(translated, expected);

    // Translations never change which texts are listed.
    EXPECT_EQ(DictionaryBilingual::requestTexts(translated), DictionaryBilingual::requestTexts(appleEntry()));
}

TEST(DictionaryBilingual, MissingOrEmptyAnswersKeepWhatIsThere)
{
    EXPECT_EQ(DictionaryBilingual::applying({}, appleEntry()), appleEntry());

    Entry earlier = appleEntry();
    earlier.senses[0].translation = "旧的";
    earlier.phrases[0].translation = "旧短语";
    const Entry after = DictionaryBilingual::applying({{"sense.0", ""}, {"phrase.0", ""}}, earlier);
    EXPECT_EQ(after, earlier);
}

TEST(DictionaryEntry, EmptyBilingualAndAllExamples)
{
    EXPECT_TRUE(Entry({"apple", {}, {}, {}, {}}).isEmpty());
    EXPECT_FALSE(Entry({"", {{"", "x"}}, {}, {}, {}}).isEmpty());
    EXPECT_FALSE(Entry({"", {}, {{"", "x"}}, {}, {}}).isEmpty());
    EXPECT_FALSE(Entry({"", {}, {}, {{"", "", {}}}, {}}).isEmpty());
    EXPECT_FALSE(Entry({"", {}, {}, {}, {{"", ""}}}).isEmpty());

    Entry entry = appleEntry();
    EXPECT_FALSE(entry.isBilingual());
    entry.senses[0].examples[0].translation = "她吃了一个苹果";
    EXPECT_FALSE(entry.isBilingual()) << "example translations are not consulted";
    entry.phrases[2].translation = "";
    EXPECT_TRUE(entry.isBilingual()) << "an empty translation counts";
    entry.phrases[2].translation.reset();
    entry.senses[2].translation = "一棵树";
    EXPECT_TRUE(entry.isBilingual());

    const std::vector<Entry::Example> expected = {
        {"she ate an apple", "她吃了一个苹果"}, {""}, {"apple pie"}, {"an apple tree"}, {"  "}};
    EXPECT_EQ(entry.allExamples(), expected);
}

TEST(DictionaryEntry, JsonRoundTripLeavesAbsentTranslationsOut)
{
    Entry entry = appleEntry();
    entry.senses[0].translation = "一种水果";
    entry.senses[0].examples[2].translation = "";
    entry.phrases[0].translation = "掌上明珠";

    const nlohmann::ordered_json json = entry.toJson();
    EXPECT_EQ(json["senses"][0]["translation"], "一种水果");
    EXPECT_EQ(json["senses"][0]["examples"][2]["translation"], "");
    EXPECT_FALSE(json["senses"][1].contains("translation"));
    EXPECT_FALSE(json["senses"][0]["examples"][0].contains("translation"));
    EXPECT_FALSE(json["phrases"][1].contains("translation"));
    EXPECT_EQ(json["forms"][0], nlohmann::ordered_json({{"label", "plural"}, {"value", "apples"}}));

    const auto decoded = Entry::fromJson(nlohmann::json::parse(json.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, entry);
}

TEST(DictionaryEntry, DecodingRequiresEveryKeyButTranslation)
{
    const nlohmann::json document = nlohmann::json::parse(R"({
        "headword": "run", "phonetics": [], "forms": [], "phrases": [], "extra": 1,
        "senses": [{"partOfSpeech": "verb", "definition": "move fast", "examples": [{"text": "run home"}],
                    "translation": null}]
    })");
    const auto decoded = Entry::fromJson(document);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Entry({"run", {}, {}, {{"verb", "move fast", {{"run home"}}}}, {}}));

    const struct {
        const char* name;
        nlohmann::json::json_pointer pointer;
        std::optional<nlohmann::json> replacement; // none removes the value
        DecodingError::Kind kind;
    } failures[] = {
        {"no forms", nlohmann::json::json_pointer("/forms"), std::nullopt, DecodingError::Kind::keyNotFound},
        {"no definition", nlohmann::json::json_pointer("/senses/0/definition"), std::nullopt,
         DecodingError::Kind::keyNotFound},
        {"no example text", nlohmann::json::json_pointer("/senses/0/examples/0/text"), std::nullopt,
         DecodingError::Kind::keyNotFound},
        {"headword number", nlohmann::json::json_pointer("/headword"), nlohmann::json(3),
         DecodingError::Kind::typeMismatch},
        {"translation number", nlohmann::json::json_pointer("/senses/0/translation"), nlohmann::json(3),
         DecodingError::Kind::typeMismatch},
        {"phrases object", nlohmann::json::json_pointer("/phrases"), nlohmann::json::object(),
         DecodingError::Kind::typeMismatch},
        {"phrase without meaning", nlohmann::json::json_pointer("/phrases"),
         nlohmann::json::parse(R"([{"text": "run out"}])"), DecodingError::Kind::keyNotFound},
    };
    for (const auto& failure : failures) {
        nlohmann::json broken = document;
        if (failure.replacement)
            broken[failure.pointer] = *failure.replacement;
        else
            broken[failure.pointer.parent_pointer()].erase(failure.pointer.back());
        const auto result = Entry::fromJson(broken);
        ASSERT_FALSE(result.has_value()) << failure.name;
        EXPECT_EQ(result.error().kind, failure.kind) << failure.name;
    }
}

} // namespace dictionary_entry_test

} // namespace tulvo
