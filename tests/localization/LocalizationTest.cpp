#include "localization/Localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tulvo {

namespace localization_test {
std::string s(const QString& text)
{
    return text.toStdString();
}
} // namespace localization_test

using localization_test::s;

// Table folders in a temporary directory and managers over them.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString folder(const QString& name) const
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    static QString writeFile(const QString& folder, const QString& fileName, const QByteArray& content)
    {
        const QString path = QDir(folder).filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    std::unique_ptr<LocalizationManager> manager(QStringList folders,
                                                 QString appName = QStringLiteral("Tulvo"))
    {
        return std::make_unique<LocalizationManager>(std::move(folders), std::move(appName),
                                                     [this] { return preferred; });
    }

    // The usual pair: English and German tables in one folder.
    QString standardFolder()
    {
        const QString tables = folder(QStringLiteral("tables"));
        englishPath = writeFile(tables, QStringLiteral("en.json"), R"({
            "common.add": "Add",
            "only.english": "Only English",
            "brand.twice": "{appName} loves {appName}",
            "with.percent": "100% of %@",
            "with.count": "%d clips in {appName}"
        })");
        germanPath = writeFile(tables, QStringLiteral("de.json"), R"({
            "common.add": "Hinzufügen",
            "with.count": "%d Clips in {appName}"
        })");
        return tables;
    }

    QTemporaryDir root;
    QStringList preferred{QStringLiteral("en-US")};
    QString englishPath;
    QString germanPath;
};

TEST_F(LocalizationTest, BeforeTheFirstApplyTextsAreEnglishAndTheSettingIsSystem)
{
    preferred = {QStringLiteral("de-DE")};
    const auto localization = manager({standardFolder()});

    EXPECT_EQ(localization->language(), AppLanguage::system);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Add");
    EXPECT_EQ(localization->tableSource(), englishPath);
    EXPECT_EQ(localization->tableKeyCount(), 5);
    EXPECT_EQ(localization->fallbackKeyCount(), 5);
    EXPECT_EQ(s(localization->diagnosticDescription()),
              "language=system resolved=de keys=5 fallbackKeys=5 source=" + s(englishPath));
}

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenToTheKey)
{
    const auto localization = manager({standardFolder()});
    localization->apply(AppLanguage::de);

    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Hinzufügen");
    EXPECT_EQ(s(localization->string(QStringLiteral("only.english"))), "Only English");
    EXPECT_EQ(s(localization->string(QStringLiteral("nowhere.atAll"))), "nowhere.atAll");
    // The placeholder is filled also in a key shown as its own text.
    EXPECT_EQ(s(localization->string(QStringLiteral("about.{appName}.missing"))), "about.Tulvo.missing");
    EXPECT_EQ(localization->language(), AppLanguage::de);
    EXPECT_EQ(localization->tableSource(), germanPath);
    EXPECT_EQ(s(localization->diagnosticDescription()),
              "language=de resolved=de keys=2 fallbackKeys=5 source=" + s(germanPath));
}

TEST_F(LocalizationTest, AppNameIsReplacedEveryTimeItAppears)
{
    const auto tulvo = manager({standardFolder()});
    EXPECT_EQ(s(tulvo->string(QStringLiteral("brand.twice"))), "Tulvo loves Tulvo");

    const auto zembra = manager({standardFolder()}, QStringLiteral("Zembra"));
    EXPECT_EQ(s(zembra->string(QStringLiteral("brand.twice"))), "Zembra loves Zembra");
}

// A count picks its text's form by the plural rules of the table the text comes from.
TEST_F(LocalizationTest, CountsPickThePluralFormOfTheirLanguage)
{
    const QString tables = folder(QStringLiteral("plurals"));
    writeFile(tables, QStringLiteral("en.json"), R"json({
        "count.clips": "%d clips",
        "count.clips#one": "%d clip",
        "count.of": "%lld of %lld clips",
        "count.of#one": "%lld of %lld clip",
        "count.english": "%lld files",
        "count.english#one": "%lld file",
        "count.named": "%@: %d clips",
        "count.named#one": "%@: %d clip"
    })json");
    writeFile(tables, QStringLiteral("fr.json"), R"json({
        "count.clips": "%d clips",
        "count.clips#one": "%d clip (fr)",
        "count.of": "%lld sur %lld clips"
    })json");
    writeFile(tables, QStringLiteral("ja.json"),
              R"json({"count.clips": "%d 件", "count.clips#one": "unused"})json");
    const auto localization = manager({tables});

    const auto clips = [&](auto n) { return localization->text(QStringLiteral("count.clips"), n); };
    const auto of = [&](qint64 done, qint64 total) {
        return localization->text(QStringLiteral("count.of"), done, total);
    };
    const auto english = [&](qint64 n) { return localization->text(QStringLiteral("count.english"), n); };
    const std::vector<std::pair<AppLanguage, std::vector<std::pair<std::function<QString()>, std::string>>>>
        cases{
            {AppLanguage::en,
             {{[&] { return clips(1); }, "1 clip"},
              {[&] { return clips(0); }, "0 clips"},
              {[&] { return clips(21); }, "21 clips"},
              {[&] { return clips(quint64{1}); }, "1 clip"},
              {[&] { return clips(qint64{5'000'000'001}); }, "5000000001 clips"},
              // The last count decides.
              {[&] { return of(0, 1); }, "0 of 1 clip"},
              {[&] { return of(1, 2); }, "1 of 2 clips"},
              // A text argument is not a count.
              {[&] { return localization->text(QStringLiteral("count.named"), "Work", 1); }, "Work: 1 clip"},
              // Without arguments the text stays as it is.
              {[&] { return localization->string(QStringLiteral("count.clips")); }, "%d clips"}}},
            {AppLanguage::fr,
             {{[&] { return clips(0); }, "0 clip (fr)"},
              {[&] { return clips(2); }, "2 clips"},
              // The table's own text comes before the English form.
              {[&] { return of(1, 1); }, "1 sur 1 clips"},
              // An English text takes the English rules: zero is not "one" there.
              {[&] { return english(0); }, "0 files"},
              {[&] { return english(1); }, "1 file"}}},
            {AppLanguage::ja, {{[&] { return clips(1); }, "1 件"}}},
        };
    for (const auto& [language, texts] : cases) {
        localization->apply(language);
        for (const auto& [make, expected] : texts)
            EXPECT_EQ(s(make()), expected) << s(language.id());
    }
}

TEST_F(LocalizationTest, ALanguageWithoutATableShowsEnglishAndReportsMissing)
{
    const auto localization = manager({standardFolder()});
    localization->apply(AppLanguage::fr);

    EXPECT_EQ(localization->tableKeyCount(), 0);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Add");
    EXPECT_EQ(localization->tableSource(), QStringLiteral("missing"));
    EXPECT_EQ(s(localization->diagnosticDescription()),
              "language=fr resolved=fr keys=0 fallbackKeys=5 source=missing");
}

TEST_F(LocalizationTest, WithoutAnEnglishTableKeysShowAsThemselves)
{
    const auto localization = manager({folder(QStringLiteral("empty"))});

    EXPECT_EQ(localization->fallbackKeyCount(), 0);
    EXPECT_EQ(localization->tableSource(), QStringLiteral("missing"));
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "common.add");
}

TEST_F(LocalizationTest, AnUnreadableTableIsIgnoredAsAWhole)
{
    const std::vector<std::pair<const char*, QByteArray>> broken{
        {"numberMember", R"({"common.add": "Hinzufügen", "count": 5})"},
        {"nullMember", R"({"common.add": "Hinzufügen", "note": null})"},
        {"nestedObject", R"({"common.add": "Hinzufügen", "panel": {"search": "Suchen"}})"},
        {"arrayMember", R"({"common.add": "Hinzufügen", "list": ["a"]})"},
        {"topLevelArray", R"(["common.add", "Hinzufügen"])"},
        {"topLevelNumber", "42"},
        {"malformed", R"({"common.add": "Hinzufügen",)"},
        {"invalidUtf8", "{\"common.add\": \"Hinzuf\xC3\"}"},
        {"empty", ""},
    };
    const QString tables = standardFolder();
    const auto localization = manager({tables});
    for (const auto& [name, content] : broken) {
        writeFile(tables, QStringLiteral("de.json"), content);
        localization->apply(AppLanguage::de);
        EXPECT_EQ(localization->tableKeyCount(), 0) << name;
        EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Add") << name;
        // The file exists, so it is still named as the source.
        EXPECT_EQ(localization->tableSource(), germanPath) << name;
    }
}

TEST_F(LocalizationTest, EnglishReusesTheFallbackAndReapplyingReloads)
{
    const QString tables = standardFolder();
    const auto localization = manager({tables});
    localization->apply(AppLanguage::de);
    localization->apply(AppLanguage::en);
    EXPECT_EQ(localization->tableKeyCount(), 5);
    EXPECT_EQ(localization->tableSource(), englishPath);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Add");

    localization->apply(AppLanguage::de);
    writeFile(tables, QStringLiteral("de.json"), R"({"common.add": "Dazutun"})");
    localization->apply(AppLanguage::de);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Dazutun");
}

TEST_F(LocalizationTest, LanguageChangedIsAnnouncedAfterTheTableIsInPlace)
{
    const auto localization = manager({standardFolder()});
    QString seenText;
    AppLanguage seenSetting;
    std::vector<AppLanguage> announced;
    QObject::connect(localization.get(), &LocalizationManager::languageChanged, [&](AppLanguage language) {
        announced.push_back(language);
        seenText = localization->string(QStringLiteral("common.add"));
        seenSetting = localization->language();
    });

    localization->apply(AppLanguage::de);
    EXPECT_EQ(s(seenText), "Hinzufügen");
    EXPECT_EQ(seenSetting, AppLanguage::de);
    localization->apply(AppLanguage::de);
    EXPECT_EQ(announced, (std::vector<AppLanguage>{AppLanguage::de, AppLanguage::de}));
}

TEST_F(LocalizationTest, SystemTextsStayUntilTheNextApplyWhileResolutionFollowsTheDesktop)
{
    const auto localization = manager({standardFolder()});
    preferred = {QStringLiteral("de-CH"), QStringLiteral("en")};
    localization->apply(AppLanguage::system);
    EXPECT_EQ(localization->language(), AppLanguage::system);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Hinzufügen");

    preferred = {QStringLiteral("fr-FR")};
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Hinzufügen");
    EXPECT_EQ(localization->resolvedLanguage(), AppLanguage::Resolved::fr);
    EXPECT_EQ(s(localization->diagnosticDescription()),
              "language=system resolved=fr keys=2 fallbackKeys=5 source=" + s(germanPath));

    localization->apply(AppLanguage::system);
    EXPECT_EQ(localization->tableSource(), QStringLiteral("missing"));
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Add");
}

TEST_F(LocalizationTest, TheFirstFolderHoldingATableWins)
{
    const QString first = folder(QStringLiteral("first"));
    const QString second = folder(QStringLiteral("second"));
    const QString english = writeFile(second, QStringLiteral("en.json"), R"({"common.add": "Add"})");
    writeFile(first, QStringLiteral("de.json"), R"({"common.add": "Erster"})");
    writeFile(second, QStringLiteral("de.json"), R"({"common.add": "Zweiter"})");
    // A folder named like a table is no table.
    QDir(first).mkpath(QStringLiteral("en.json"));

    const auto localization = manager({root.filePath(QStringLiteral("absent")), first, second});
    EXPECT_EQ(localization->tableSource(), english);
    localization->apply(AppLanguage::de);
    EXPECT_EQ(s(localization->string(QStringLiteral("common.add"))), "Erster");
    EXPECT_EQ(localization->tableFilePath(AppLanguage::Resolved::zhHant), std::nullopt);
    writeFile(second, QStringLiteral("zh-Hant.json"), "{}");
    EXPECT_EQ(localization->tableFilePath(AppLanguage::Resolved::zhHant),
              QDir(second).filePath(QStringLiteral("zh-Hant.json")));
}

TEST_F(LocalizationTest, ArgumentsFillTheTextOnlyWhenTheyMatch)
{
    const auto localization = manager({standardFolder()});
    const std::array<LocalizationArgument, 1> count{12};
    const std::array<LocalizationArgument, 1> word{"it"};
    const std::array<LocalizationArgument, 2> twoWords{"it", "them"};

    // Without arguments a percent sign is plain text.
    EXPECT_EQ(s(localization->string(QStringLiteral("with.percent"))), "100% of %@");
    EXPECT_EQ(s(localization->string(QStringLiteral("with.count"), {})), "%d clips in Tulvo");
    EXPECT_EQ(s(localization->string(QStringLiteral("with.count"), count)), "12 clips in Tulvo");
    localization->apply(AppLanguage::de);
    EXPECT_EQ(s(localization->string(QStringLiteral("with.count"), count)), "12 Clips in Tulvo");

    // A mismatch gives the text unformatted, with the product's name filled in.
    EXPECT_EQ(s(localization->string(QStringLiteral("with.count"), word)), "%d Clips in Tulvo");
    EXPECT_EQ(s(localization->string(QStringLiteral("with.count"), twoWords)), "%d Clips in Tulvo");
    // "100% o" is no conversion the formatter knows.
    EXPECT_EQ(s(localization->string(QStringLiteral("with.percent"), word)), "100% of %@");
}

TEST_F(LocalizationTest, TextTakesTypedArguments)
{
    const auto localization = manager({standardFolder()});
    const Localizer& texts = *localization;
    // No table holds these keys, so each is its own text, then formatted.
    EXPECT_EQ(s(texts.text(QStringLiteral("test.unknownKey"))), "test.unknownKey");
    EXPECT_EQ(s(texts.text(QStringLiteral("%@ has %d of %.1f"), "Ada", 3, 4.5)), "Ada has 3 of 4.5");
    EXPECT_EQ(s(texts.text(QStringLiteral("%d"), QStringLiteral("text"))), "%d");
    EXPECT_EQ(s(texts.text(QStringLiteral("{appName} %llu"), std::uint64_t{7})), "Tulvo 7");
    // Texts of the tables, in the language applied.
    EXPECT_EQ(s(texts.text(QStringLiteral("with.count"), 12)), "12 clips in Tulvo");
    localization->apply(AppLanguage::de);
    EXPECT_EQ(s(texts.text(QStringLiteral("with.count"), 12)), "12 Clips in Tulvo");
}

TEST_F(LocalizationTest, DefaultFoldersPutTheInstalledLayoutFirstAndTheBuildTreeLast)
{
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QString dataHome = folder(QStringLiteral("data-home"));
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QStringList folders = LocalizationManager::defaultTableFolders();
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);

    const QString executableFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    const QString installed =
        QDir::cleanPath(executableFolder + QStringLiteral("/../share/tulvo/Localization"));
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(s(folders.at(0)), s(installed));
    EXPECT_EQ(s(folders.at(1)), s(QDir(dataHome).filePath(QStringLiteral("tulvo/Localization"))));
    // Last, unless it is the installed layout already (a test program one folder below the build root).
    EXPECT_TRUE(folders.last() == LocalizationManager::buildTreeTableFolder() ||
                installed == LocalizationManager::buildTreeTableFolder());
    EXPECT_TRUE(folders.contains(LocalizationManager::buildTreeTableFolder()));
}

// The shipped English table: a broken file would leave every text showing as its key.
TEST(ShippedEnglishTableTest, IsASortedObjectOfStringsHoldingTheComposedKeys)
{
    const QString folder = LocalizationManager::buildTreeTableFolder();
    ASSERT_FALSE(folder.isEmpty());
    QFile file(QDir(folder).filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const auto json = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    std::string previous;
    for (const auto& [key, value] : json.items()) {
        EXPECT_TRUE(value.is_string()) << key;
        EXPECT_LT(previous, key) << "keys are kept sorted and unique";
        previous = key;
    }
    const auto table = LocalizationManager::loadTable(file.fileName());
    EXPECT_EQ(table.size(), static_cast<qsizetype>(json.size()));

    // Keys built at run time from identifiers, which a search of the sources would not find.
    QStringList composed;
    for (const char* id : {"all", "snippets", "today", "text", "image", "file", "link", "color", "other"}) {
        composed << QStringLiteral("category.") + QLatin1String(id);
    }
    for (const char* permission :
         {"accessibility", "screenRecording", "microphone", "camera", "fullDiskAccess"}) {
        for (const char* part : {".title", ".usage", ".pane", ".features"}) {
            composed << QStringLiteral("perm.") + QLatin1String(permission) + QLatin1String(part);
        }
    }
    composed << QStringLiteral("perm.accessibility.features.expansion")
             << QStringLiteral("settings.language.system");
    for (const QString& key : composed) {
        EXPECT_TRUE(table.contains(key)) << s(key);
    }
}

// Every key that the program's sources name as a whole literal has an English text, so no text
// of the program shows as its key.
TEST(ShippedEnglishTableTest, HoldsEveryKeyTheSourcesName)
{
    const auto table = LocalizationManager::loadTable(
        QDir(LocalizationManager::buildTreeTableFolder()).filePath(QStringLiteral("en.json")));
    ASSERT_FALSE(table.isEmpty());
    // This file lies in <repository>/tests/shared.
    const QString sources =
        QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../src"));
    ASSERT_TRUE(QFileInfo(sources).isDir()) << s(sources);

    // texts.text(QStringLiteral("key")), texts.string(QStringLiteral("key")) or m_texts->text(u"key"_qs),
    // alone or followed by arguments.
    const QRegularExpression lookup(QStringLiteral(
        R"re((?:\.|->)(?:text|string)\(\s*(?:QStringLiteral\(\s*"([^"\\]+)"\s*\)|u"([^"\\]+)"_qs)\s*[,)])re"));
    // The settings search index names its titles and further texts as u"key" in its rows (beside
    // keywords, which hold spaces).
    const QRegularExpression searchRowKey(QStringLiteral(R"re(\bu"([A-Za-z]\w*(?:\.\w+)+)")re"));
    int found = 0;
    bool searchRowsSeen = false;
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << s(path);
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = lookup.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch key = match.next();
            const QString name = key.captured(1).isEmpty() ? key.captured(2) : key.captured(1);
            ++found;
            EXPECT_TRUE(table.contains(name)) << s(name) << " in " << s(path);
        }
        if (!text.contains(QStringLiteral("std::vector<SettingsSearchRow>"))) continue;
        for (auto match = searchRowKey.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            searchRowsSeen = searchRowsSeen || name == QStringLiteral("snippets.folders.searchTitle");
            EXPECT_TRUE(table.contains(name)) << s(name) << " in " << s(path);
        }
    }
    EXPECT_GT(found, 0) << "the search found no key at all";
    EXPECT_TRUE(searchRowsSeen) << "the search found no row of the settings search index";
}

} // namespace tulvo
