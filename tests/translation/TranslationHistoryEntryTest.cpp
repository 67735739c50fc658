// History entries in their JSON form, and the search, pruning and repeat rules over them.

#include "translation/TranslationHistoryEntry.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace tulvo {

namespace history_entry_test {

// 2025-03-04T05:06:07.089Z
constexpr TimePoint kMarch4 = 1'741'064'767.089;
constexpr TimePoint kLoadTime = 1'800'000'000;

TranslationHistoryEntry entry(const QString& id, TimePoint createdAt = kMarch4,
                              const QString& source = u"Hallo"_qs, const QString& translation = u"Hello"_qs,
                              const QString& engine = u"DeepL"_qs)
{
    return {id, source, translation, u"de"_qs, u"en"_qs, engine, createdAt, false};
}

QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

QStringList ids(const std::vector<TranslationHistoryEntry>& entries)
{
    QStringList result;
    for (const auto& e : entries)
        result << e.id;
    return result;
}

TEST(TranslationHistoryEntry, WritesEveryFieldAndOmitsAMissingSourceLanguage)
{
    TranslationHistoryEntry word{u"1"_qs,  u"Haus"_qs,  u"house"_qs, u"de"_qs,
                                 u"en"_qs, u"DeepL"_qs, kMarch4,     true};
    EXPECT_EQ(word.toJson(),
              parsed(R"({"id": "1", "source": "Haus", "translation": "house", "sourceLanguage": "de",
        "targetLanguage": "en", "engine": "DeepL", "createdAt": "2025-03-04T05:06:07.089Z", "isWord": true})"));
    EXPECT_EQ(TranslationHistoryEntry::fromJson(word.toJson(), kLoadTime), word);

    word.sourceLanguage = std::nullopt;
    EXPECT_FALSE(word.toJson().contains(u"sourceLanguage"_qs));
    EXPECT_EQ(TranslationHistoryEntry::fromJson(word.toJson(), kLoadTime), word);
}

TEST(TranslationHistoryEntry, ReadsWhatCanBeReadAndRefusesTheRest)
{
    const char* base =
        R"({"id": "1", "source": "a", "translation": "b", "targetLanguage": "en", "engine": "E",
        "createdAt": "2025-03-04T05:06:07.089Z", "isWord": false})";
    struct Case {
        const char* why;
        QString member;
        QJsonValue value;                   // undefined: removed
        std::optional<TimePoint> createdAt; // none: not decodable
        std::optional<QString> sourceLanguage = std::nullopt;
    };
    const Case cases[] = {
        {"as written", u"unused"_qs, QJsonValue(QJsonValue::Undefined), kMarch4},
        {"extra member", u"color"_qs, u"red"_qs, kMarch4},
        {"null language", u"sourceLanguage"_qs, QJsonValue(QJsonValue::Null), kMarch4},
        {"language", u"sourceLanguage"_qs, u"fr"_qs, kMarch4, u"fr"_qs},
        {"no fraction", u"createdAt"_qs, u"2025-03-04T05:06:07Z"_qs, 1'741'064'767.0},
        {"offset", u"createdAt"_qs, u"2025-03-04T07:06:07.5+02:00"_qs, 1'741'064'767.5},
        {"no time", u"createdAt"_qs, u"yesterday"_qs, kLoadTime},
        {"date only", u"createdAt"_qs, u"2025-03-04"_qs, kLoadTime},
        {"impossible day", u"createdAt"_qs, u"2025-02-30T05:06:07Z"_qs, kLoadTime},
        {"time as number", u"createdAt"_qs, 1'741'064'767, std::nullopt},
        {"no isWord", u"isWord"_qs, QJsonValue(QJsonValue::Undefined), std::nullopt},
        {"isWord as text", u"isWord"_qs, u"true"_qs, std::nullopt},
        {"isWord as number", u"isWord"_qs, 1, std::nullopt},
        {"no engine", u"engine"_qs, QJsonValue(QJsonValue::Undefined), std::nullopt},
        {"language as number", u"sourceLanguage"_qs, 3, std::nullopt},
        {"source as null", u"source"_qs, QJsonValue(QJsonValue::Null), std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject object = parsed(base);
        if (c.value.isUndefined())
            object.remove(c.member);
        else
            object.insert(c.member, c.value);
        const auto decoded = TranslationHistoryEntry::fromJson(object, kLoadTime);
        ASSERT_EQ(decoded.has_value(), c.createdAt.has_value()) << c.why;
        if (!decoded) continue;
        EXPECT_DOUBLE_EQ(decoded->createdAt, *c.createdAt) << c.why;
        EXPECT_EQ(decoded->sourceLanguage, c.sourceLanguage) << c.why;
        EXPECT_EQ(decoded->source, u"a"_qs);
    }
}

TEST(TranslationHistoryPruning, FiltersOnTextsAndEngineIgnoringCaseAndAccents)
{
    const std::vector<TranslationHistoryEntry> entries{
        entry(u"cafe"_qs, kMarch4, u"Kaffeehaus"_qs, u"Caf\u00e9"_qs, u"DeepL"_qs),
        entry(u"gpt"_qs, kMarch4, u"Hund"_qs, u"dog"_qs, u"My GPT"_qs),
        entry(u"strasse"_qs, kMarch4, u"Stra\u00dfe"_qs, u"street"_qs, u"DeepL"_qs),
        entry(u"ja"_qs, kMarch4, u"Katze"_qs, u"cat"_qs, u"Claude"_qs),
    };
    struct Case {
        QString query;
        QStringList found;
    };
    const Case cases[] = {
        {u" \n "_qs, {u"cafe"_qs, u"gpt"_qs, u"strasse"_qs, u"ja"_qs}},
        {u"cafe"_qs, {u"cafe"_qs}},
        {u"CAF\u00c9"_qs, {u"cafe"_qs}},
        {u"Cafe\u0301"_qs, {u"cafe"_qs}},
        {u"  gPt "_qs, {u"gpt"_qs}},
        {u"deepl"_qs, {u"cafe"_qs, u"strasse"_qs}},
        {u"STRASSE"_qs, {u"strasse"_qs}},
        // Language codes are not searched.
        {u"en"_qs, {}},
        {u"ja"_qs, {}},
    };
    auto withTarget = entries;
    withTarget[3].targetLanguage = u"ja"_qs;
    for (const Case& c : cases)
        EXPECT_EQ(ids(TranslationHistoryPruning::filter(withTarget, c.query)), c.found)
            << c.query.toStdString();
}

TEST(TranslationHistoryPruning, PrunesByAgeThenKeepsTheNewest)
{
    constexpr TimePoint now = 1'750'000'000;
    constexpr TimePoint week = 7 * 86'400;
    const std::vector<TranslationHistoryEntry> entries{
        entry(u"old"_qs, now - week - 0.001), entry(u"edge"_qs, now - week), entry(u"newA"_qs, now - 10),
        entry(u"newB"_qs, now - 10), entry(u"newest"_qs, now)};

    EXPECT_EQ(ids(TranslationHistoryPruning::prune(entries, now, 7, 2000)),
              (QStringList{u"newest"_qs, u"newA"_qs, u"newB"_qs, u"edge"_qs}));
    for (const int days : {0, -3})
        EXPECT_EQ(ids(TranslationHistoryPruning::prune(entries, now, days, 2000)),
                  (QStringList{u"newest"_qs, u"newA"_qs, u"newB"_qs, u"edge"_qs, u"old"_qs}))
            << days;
    EXPECT_EQ(ids(TranslationHistoryPruning::prune(entries, now, 0, 2)),
              (QStringList{u"newest"_qs, u"newA"_qs}));
    EXPECT_TRUE(TranslationHistoryPruning::prune(entries, now, 0, 0).empty());

    // Old, new, new with equal times: the new ones in their input order, then the old one.
    const std::vector<TranslationHistoryEntry> ties{entry(u"o"_qs, 1), entry(u"n1"_qs, 5),
                                                    entry(u"n2"_qs, 5)};
    EXPECT_EQ(ids(TranslationHistoryPruning::prune(ties, 10, 0, 10)),
              (QStringList{u"n1"_qs, u"n2"_qs, u"o"_qs}));

    std::vector<TranslationHistoryEntry> many;
    for (int i = 0; i < 2200; ++i)
        many.push_back(entry(QString::number(i), i));
    const auto kept =
        TranslationHistoryPruning::prune(many, 5000, 0, TranslationHistoryPruning::maximumEntries);
    ASSERT_EQ(kept.size(), 2000u);
    EXPECT_EQ(kept.front().id, u"2199"_qs);
    EXPECT_EQ(kept.back().id, u"200"_qs);
}

TEST(TranslationHistoryPruning, ARepeatIsTheSameTranslationByTheSameEngine)
{
    const auto earlier = entry(u"1"_qs, 100, u"Caf\u00e9"_qs);
    auto same = entry(u"2"_qs, 200, u"Cafe\u0301"_qs);
    same.sourceLanguage = std::nullopt;
    same.isWord = true;
    EXPECT_TRUE(TranslationHistoryPruning::isRepeat(same, earlier));

    auto otherEngine = earlier;
    otherEngine.engine = u"Claude"_qs;
    auto otherTarget = earlier;
    otherTarget.targetLanguage = u"fr"_qs;
    auto otherTranslation = earlier;
    otherTranslation.translation = u"Coffee"_qs;
    for (const auto& other : {otherEngine, otherTarget, otherTranslation})
        EXPECT_FALSE(TranslationHistoryPruning::isRepeat(other, earlier));
}

} // namespace history_entry_test

} // namespace tulvo
