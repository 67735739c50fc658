#include "localization/AppLanguage.h"
#include "localization/Localization.h"
#include "localization/LocalizedFormat.h"
#include "localization/PluralForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tulvo {

namespace localization_tables_test {

// One table file as the program would load it, with what the loader itself forgives: a key written
// twice (the last one wins, so a translation is lost without a word).
struct ReadTable {
    LocalizationManager::Table texts;
    QStringList repeatedKeys;
    bool readable = false;
};

ReadTable readTable(const QString& path)
{
    ReadTable read;
    read.texts = LocalizationManager::loadTable(path);
    read.readable = !read.texts.isEmpty();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return read;
    const QByteArray bytes = file.readAll();
    QSet<QString> seen;
    const auto collect = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            const QString key = QString::fromStdString(parsed.get<std::string>());
            if (seen.contains(key)) read.repeatedKeys.append(key);
            seen.insert(key);
        }
        return true;
    };
    [[maybe_unused]] const auto parsed =
        nlohmann::json::parse(bytes.cbegin(), bytes.cend(), collect, /*allow_exceptions=*/false);
    return read;
}

QString baseKey(const QString& key)
{
    const qsizetype separator = key.indexOf(PluralForms::separator);
    return separator < 0 ? key : key.first(separator);
}

QString describe(const std::optional<LocalizedFormatShape>& shape, const QString& text)
{
    if (!shape) return QStringLiteral("no format");
    QStringList parts;
    for (const auto kind : shape->arguments) {
        switch (kind) {
        case LocalizedFormatShape::Kind::text: parts << QStringLiteral("text"); break;
        case LocalizedFormatShape::Kind::integer: parts << QStringLiteral("integer"); break;
        case LocalizedFormatShape::Kind::decimal: parts << QStringLiteral("decimal"); break;
        }
    }
    return QStringLiteral("arguments (%1), %2 \"%%\", %3")
        .arg(parts.join(u", "))
        .arg(shape->percentSigns)
        .arg(text.contains(QStringView(LocalizationManager::appNamePlaceholder))
                 ? QStringLiteral("{appName}")
                 : QStringLiteral("no {appName}"));
}

// What is wrong with the table of `code` measured against the English table: the same base keys
// (a key without its "#form"), forms only of the language's counts, the English text's placeholders
// in every text, no empty text. The English table is checked against itself.
QStringList problems(const LocalizationManager::Table& english, const LocalizationManager::Table& table,
                     const QString& code)
{
    QStringList found;
    QSet<QString> englishBases;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        englishBases.insert(baseKey(it.key()));
    QSet<QString> bases;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        bases.insert(baseKey(it.key()));

    QStringList missing(englishBases.cbegin(), englishBases.cend());
    missing.removeIf([&](const QString& key) { return bases.contains(key); });
    missing.sort();
    for (const QString& key : missing)
        found << QStringLiteral("missing key %1").arg(key);
    QStringList extra(bases.cbegin(), bases.cend());
    extra.removeIf([&](const QString& key) { return englishBases.contains(key); });
    extra.sort();
    for (const QString& key : extra)
        found << QStringLiteral("extra key %1 (English has no such key)").arg(key);

    const QStringList categories = PluralForms(code).countCategories();
    QStringList keys = table.keys();
    keys.sort();
    for (const QString& key : keys) {
        const QString text = table.value(key);
        const QString base = baseKey(key);
        if (text.trimmed().isEmpty()) found << QStringLiteral("%1: empty text").arg(key);
        if (key != base) {
            const QString form = key.mid(base.size() + 1);
            if (form == u"other") {
                found << QStringLiteral("%1: the text of %2 itself is the \"other\" form").arg(key, base);
            } else if (!categories.contains(form)) {
                found << QStringLiteral("%1: no count in %2 takes the form \"%3\" (its forms: %4)")
                             .arg(key, code, form, categories.join(u", "));
            }
            if (!table.contains(base))
                found << QStringLiteral("%1: the form has no text of %2 beside it").arg(key, base);
        }
        if (!english.contains(base)) continue;
        const QString englishText = english.value(base);
        const auto expected = localizedFormatShape(englishText);
        const auto actual = localizedFormatShape(text);
        const bool appNameExpected =
            englishText.contains(QStringView(LocalizationManager::appNamePlaceholder));
        const bool appNameFound = text.contains(QStringView(LocalizationManager::appNamePlaceholder));
        if (!expected) {
            found << QStringLiteral("%1: the English text of %2 is no format of ours").arg(key, base);
        } else if (actual != expected || appNameFound != appNameExpected) {
            found << QStringLiteral("%1: %2, but the English text of %3 has %4")
                         .arg(key, describe(actual, text), base, describe(expected, englishText));
        }
    }
    return found;
}

// Texts whose integer counts no thing, so no word agrees with it: a unit symbol ("12 s", "4 pt",
// "64 KB"), a percentage, a position ("3 of 7"), or a number after a label ("Computers: 2").
const QSet<QString> kNumbersThatCountNothing{
    u"annotation.translate.running.elapsed"_qs,
    u"capture.rec.countdown.seconds"_qs,
    u"editor.sizeKB"_qs,
    u"quicklook.itemPosition"_qs,
    u"record.camera.size.custom"_qs,
    u"sync.devices.countLabel"_qs,
    u"sync.progress.downloading"_qs,
    u"sync.progress.uploading"_qs,
    u"sync.status.syncedCount"_qs,
};

// The forms other than "other" that a count of things takes in the language, as far as counts up
// to ten thousand show them (every rule here repeats well within that). What only larger counts
// take ("many" in French and Spanish: a million written out, "un million de") reads as the
// "other" text, since counts are written in digits.
QStringList neededForms(const QString& code)
{
    constexpr std::int64_t kLargestChecked = 10'000;
    const PluralForms forms(code);
    QStringList needed;
    for (std::int64_t count = 0; count <= kLargestChecked; ++count) {
        const QString form = forms.category(count);
        if (form != u"other" && !needed.contains(form)) needed << form;
    }
    return needed;
}

// Each text with an integer argument that counts things, and without the forms `code`'s rules
// give such a count: "1 Übersetzungen" and "1 seconds" come from these. With two counts the last
// one picks the form ("%d of %d clips"), so a text whose counts each meet a noun is no single text.
QStringList missingForms(const LocalizationManager::Table& table, const QString& code)
{
    const QStringList needed = neededForms(code);
    QStringList found;
    QStringList keys = table.keys();
    keys.sort();
    for (const QString& key : keys) {
        if (key.contains(PluralForms::separator) || kNumbersThatCountNothing.contains(key)) continue;
        const auto shape = localizedFormatShape(table.value(key));
        if (!shape || std::ranges::count(shape->arguments, LocalizedFormatShape::Kind::integer) == 0) continue;
        QStringList absent = needed;
        absent.removeIf([&](const QString& form) { return table.contains(key + PluralForms::separator + form); });
        if (!absent.isEmpty())
            found << QStringLiteral("%1: a count without the form %2").arg(key, absent.join(u", "));
    }
    return found;
}

// <repository>/resources/Localization; this file lies in <repository>/tests/localization.
QString shippedFolder()
{
    return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                           QStringLiteral("/../../resources/Localization"));
}

std::string s(const QString& text)
{
    return text.toStdString();
}

} // namespace localization_tables_test

// Every table in the source tree, as each one arrives: valid, complete against English, and with the
// English placeholders, so no text shows as its key, in English where it should not, or unformatted.
TEST(ShippedLocalizationTablesTest, EveryTableHasTheEnglishKeysFormsAndPlaceholders)
{
    using namespace localization_tables_test;
    const QDir folder(shippedFolder());
    ASSERT_TRUE(folder.exists()) << s(folder.path());
    const ReadTable english = readTable(folder.filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(english.readable) << "en.json is missing, unreadable or empty";

    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QStringList checked;
    for (const QFileInfo& file : files) {
        // "zh-Hant.json": everything before the extension is the code.
        const QString code = file.fileName().chopped(int(std::char_traits<char>::length(".json")));
        SCOPED_TRACE(s(file.fileName()));
        EXPECT_TRUE(fromRaw<AppLanguage::Resolved>(code).has_value())
            << "no interface language has the code " << s(code) << ", so the program never reads this file";
        const ReadTable table = readTable(file.filePath());
        ASSERT_TRUE(table.readable) << "not a JSON object of texts (or empty): the program ignores it whole";
        EXPECT_TRUE(table.repeatedKeys.isEmpty())
            << "keys written twice: " << s(table.repeatedKeys.join(u", "));
        const QStringList found = problems(english.texts, table.texts, code);
        EXPECT_TRUE(found.isEmpty()) << found.size() << " problems:\n  "
                                     << s(found.join(QStringLiteral("\n  ")));
        const QStringList forms = missingForms(table.texts, code);
        EXPECT_TRUE(forms.isEmpty()) << forms.size() << " counted texts without their forms:\n  "
                                     << s(forms.join(QStringLiteral("\n  ")));
        checked << code;
    }
    EXPECT_TRUE(checked.contains(u"en"_qs));
}

// The check itself, over small tables that each hold one kind of mistake (or none).
struct TableCheckCase {
    const char* name;
    QString code;
    LocalizationManager::Table english;
    LocalizationManager::Table table;
    // Each problem expected, by a part of its line; none: the table passes.
    QStringList expected;
};

class LocalizationTableCheckTest : public ::testing::TestWithParam<TableCheckCase> {};

TEST_P(LocalizationTableCheckTest, ReportsEachMistakeByKey)
{
    const TableCheckCase& check = GetParam();
    const QStringList found = localization_tables_test::problems(check.english, check.table, check.code);
    const std::string shown = localization_tables_test::s(found.join(u"\n"));
    EXPECT_EQ(found.size(), check.expected.size()) << shown;
    for (const QString& part : check.expected) {
        EXPECT_TRUE(std::ranges::any_of(found, [&](const QString& line) { return line.contains(part); }))
            << localization_tables_test::s(part) << " not in:\n"
            << shown;
    }
}

namespace localization_tables_test {
const LocalizationManager::Table kCheckEnglish{
    {u"common.add"_qs, u"Add"_qs},
    {u"about.name"_qs, u"About {appName}"_qs},
    {u"export.done"_qs, u"Exported %lld clips."_qs},
    {u"export.done#one"_qs, u"Exported %lld clip."_qs},
    {u"row.meta"_qs, u"%d clips · %@"_qs},
    {u"sync.progress"_qs, u"Uploading %d%%"_qs},
};
} // namespace localization_tables_test
using localization_tables_test::kCheckEnglish;

INSTANTIATE_TEST_SUITE_P(
    Tables, LocalizationTableCheckTest,
    ::testing::Values(
        TableCheckCase{"english", u"en"_qs, kCheckEnglish, kCheckEnglish, {}},
        TableCheckCase{"complete",
                       u"fr"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u"Ajouter"_qs},
                        {u"about.name"_qs, u"À propos de {appName}"_qs},
                        {u"export.done"_qs, u"%lld clips exportés."_qs},
                        {u"export.done#one"_qs, u"%lld clip exporté."_qs},
                        // A million takes its own form in French.
                        {u"export.done#many"_qs, u"%lld de clips exportés."_qs},
                        // Positions may reorder the arguments, and the length of an integer is free.
                        {u"row.meta"_qs, u"%2$@ · %1$d clips"_qs},
                        {u"sync.progress"_qs, u"Envoi : %d %%"_qs}},
                       {}},
        TableCheckCase{"without forms",
                       u"ja"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u"追加"_qs},
                        {u"about.name"_qs, u"{appName} について"_qs},
                        {u"export.done"_qs, u"%lld 件を書き出しました。"_qs},
                        {u"row.meta"_qs, u"%d 件 · %@"_qs},
                        {u"sync.progress"_qs, u"アップロード中 %d%%"_qs}},
                       {}},
        TableCheckCase{"missing and extra keys",
                       u"de"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u"Hinzufügen"_qs},
                        {u"about.name"_qs, u"Über {appName}"_qs},
                        {u"export.done"_qs, u"%lld Clips exportiert."_qs},
                        {u"sync.progress"_qs, u"Hochladen %d%%"_qs},
                        {u"common.addd"_qs, u"Hinzufügen"_qs},
                        {u"panel.gone#one"_qs, u"%d"_qs}},
                       {u"missing key row.meta"_qs, u"extra key common.addd"_qs, u"extra key panel.gone"_qs,
                        u"panel.gone#one: the form has no text of panel.gone"_qs}},
        TableCheckCase{"forms the language has no count for",
                       u"de"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u"Hinzufügen"_qs},
                        {u"about.name"_qs, u"Über {appName}"_qs},
                        {u"export.done"_qs, u"%lld Clips exportiert."_qs},
                        {u"export.done#few"_qs, u"%lld Clips exportiert."_qs},
                        {u"export.done#other"_qs, u"%lld Clips exportiert."_qs},
                        {u"row.meta"_qs, u"%d Clips · %@"_qs},
                        {u"sync.progress"_qs, u"Hochladen %d%%"_qs}},
                       {u"export.done#few: no count in de takes the form \"few\""_qs,
                        u"export.done#other: the text of export.done itself"_qs}},
        TableCheckCase{"one in a language without forms",
                       u"zh-Hant"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u"新增"_qs},
                        {u"about.name"_qs, u"關於 {appName}"_qs},
                        {u"export.done"_qs, u"已匯出 %lld 個項目。"_qs},
                        {u"export.done#one"_qs, u"已匯出 %lld 個項目。"_qs},
                        {u"row.meta"_qs, u"%d 個項目 · %@"_qs},
                        {u"sync.progress"_qs, u"正在上傳 %d%%"_qs}},
                       {u"export.done#one: no count in zh-Hant takes the form \"one\""_qs}},
        TableCheckCase{"placeholders that differ",
                       u"es"_qs,
                       kCheckEnglish,
                       {{u"common.add"_qs, u" "_qs},
                        {u"about.name"_qs, u"Acerca de Tulvo"_qs},
                        {u"export.done"_qs, u"Exportados %@ clips."_qs},
                        // A form is measured against the English text of its key.
                        {u"export.done#one"_qs, u"Exportado un clip."_qs},
                        {u"row.meta"_qs, u"%d clips · %@ · %@"_qs},
                        // A lone "%" leaves the text unformatted on screen.
                        {u"sync.progress"_qs, u"Subiendo %d%"_qs}},
                       {u"common.add: empty text"_qs, u"about.name: arguments (), 0 \"%%\", no {appName}"_qs,
                        u"export.done: arguments (text)"_qs, u"export.done#one: arguments ()"_qs,
                        u"row.meta: arguments (integer, text, text)"_qs, u"sync.progress: no format"_qs}},
        TableCheckCase{"percent signs counted",
                       u"ko"_qs,
                       {{u"sync.progress"_qs, u"Uploading %d%%"_qs}},
                       {{u"sync.progress"_qs, u"업로드 중 %d"_qs}},
                       {u"sync.progress: arguments (integer), 0 \"%%\""_qs}}),
    [](const ::testing::TestParamInfo<TableCheckCase>& info) {
        std::string name = info.param.name;
        std::ranges::replace(name, ' ', '_');
        return name;
    });

// The check of counted texts, over small tables.
TEST(LocalizationCountCheckTest, FindsCountedTextsWithoutTheirForms)
{
    const LocalizationManager::Table german{
        {u"files.count"_qs, u"%d Dateien"_qs},
        {u"days.count"_qs, u"%lld Tage"_qs},
        {u"days.count#one"_qs, u"%lld Tag"_qs},
        {u"sync.progress.uploading"_qs, u"Hochladen %d %%"_qs},
        {u"size"_qs, u"Größe %.1f MB"_qs},
        {u"name"_qs, u"Name: %@"_qs},
        {u"position"_qs, u"%@ (%lld von %lld Einträgen)"_qs},
    };
    EXPECT_EQ(localization_tables_test::missingForms(german, u"de"_qs),
              (QStringList{u"files.count: a count without the form one"_qs,
                           u"position: a count without the form one"_qs}));
    // Japanese has no forms to give; French's "many" only counts a million and more.
    EXPECT_TRUE(localization_tables_test::missingForms(german, u"ja"_qs).isEmpty());
    const LocalizationManager::Table french{{u"files.count"_qs, u"%d fichiers"_qs},
                                            {u"files.count#one"_qs, u"%d fichier"_qs}};
    EXPECT_TRUE(localization_tables_test::missingForms(french, u"fr"_qs).isEmpty());
    EXPECT_EQ(localization_tables_test::neededForms(u"fr"_qs), QStringList{u"one"_qs});
}

// What the check reads is what the program loads: a broken file counts as no table, and a key
// written twice is caught although the loader quietly keeps the last text.
TEST(LocalizationTableReadTest, ReadsAsTheProgramDoesAndFindsKeysWrittenTwice)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(root.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const auto twice = localization_tables_test::readTable(
        write(u"de.json"_qs, R"({"a.b": "1", "a.c": {"nested": "x"}, "a.b": "2"})"));
    EXPECT_FALSE(twice.readable);
    const auto repeated = localization_tables_test::readTable(
        write(u"fr.json"_qs, R"({"a.b": "1", "a.c": "3", "a.b": "2", "a.c": "4"})"));
    EXPECT_TRUE(repeated.readable);
    EXPECT_EQ(repeated.repeatedKeys, (QStringList{u"a.b"_qs, u"a.c"_qs}));
    EXPECT_EQ(repeated.texts.value(u"a.b"_qs), u"2"_qs);
    EXPECT_FALSE(localization_tables_test::readTable(write(u"es.json"_qs, R"({"a.b": "1",)")).readable);
    EXPECT_FALSE(localization_tables_test::readTable(write(u"ja.json"_qs, "{}")).readable);
}

// The forms a count can take, which decide the form keys a table may hold.
TEST(PluralFormsTest, CountCategoriesAreTheFormsWholeCountsTake)
{
    const std::vector<std::pair<QString, QStringList>> cases{
        {u"en"_qs, {u"one"_qs, u"other"_qs}},
        {u"de"_qs, {u"one"_qs, u"other"_qs}},
        {u"fr"_qs, {u"many"_qs, u"one"_qs, u"other"_qs}},
        {u"es"_qs, {u"many"_qs, u"one"_qs, u"other"_qs}},
        {u"ja"_qs, {u"other"_qs}},
        {u"ko"_qs, {u"other"_qs}},
        {u"zh"_qs, {u"other"_qs}},
        {u"zh-Hant"_qs, {u"other"_qs}},
        // Russian's "other" is only a fraction's form.
        {u"ru"_qs, {u"few"_qs, u"many"_qs, u"one"_qs}},
    };
    for (const auto& [code, expected] : cases) {
        QStringList categories = PluralForms(code).countCategories();
        categories.sort();
        EXPECT_EQ(categories, expected) << localization_tables_test::s(code);
    }
    EXPECT_EQ(PluralForms(u"fr"_qs).category(std::int64_t{1'000'000}), u"many"_qs);
}

} // namespace tulvo
