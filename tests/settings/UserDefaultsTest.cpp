#include "settings/UserDefaults.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualExecutor.h"
#include "fakes/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace tulvo::testing {

class UserDefaultsTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(u"Tulvo/settings.json"_qs); }

    std::unique_ptr<UserDefaults> open() const { return std::make_unique<UserDefaults>(path()); }

    void writeFile(const QByteArray& bytes, const QString& name = u"Tulvo/settings.json"_qs) const
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"Tulvo"_qs));
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile(const QString& name = u"Tulvo/settings.json"_qs) const
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    nlohmann::json fileJson() const
    {
        const QByteArray bytes = readFile();
        return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    }

    QTemporaryDir folder;
};

TEST_F(UserDefaultsTest, EveryKindOfValueComesBackFromTheFileAsTheSameKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QByteArray binary("\x00\xff\x10 data", 8);
    {
        auto defaults = open();
        defaults->setBool(u"bool"_qs, true);
        defaults->setInteger(u"integer"_qs, 7);
        defaults->setInteger(u"min"_qs, std::numeric_limits<std::int64_t>::min());
        defaults->setInteger(u"max"_qs, std::numeric_limits<std::int64_t>::max());
        defaults->setDouble(u"whole"_qs, 7.0);
        defaults->setDouble(u"fraction"_qs, 0.1);
        defaults->setDouble(u"nan"_qs, nan);
        defaults->setDouble(u"inf"_qs, -inf);
        defaults->setString(u"text"_qs, u"7"_qs);
        defaults->setString(u"empty"_qs, QString());
        defaults->setString(u"unicode"_qs, u"Grüße ↩︎ 日本"_qs);
        defaults->setData(u"data"_qs, binary);
        defaults->setObject(u"object"_qs, UserDefaults::Value(false));
    }
    auto reopened = open();
    using V = UserDefaults::Value;
    EXPECT_EQ(reopened->objectForKey(u"bool"_qs), V(true));
    EXPECT_EQ(reopened->objectForKey(u"integer"_qs), V(std::int64_t{7}));
    EXPECT_EQ(reopened->objectForKey(u"min"_qs), V(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(reopened->objectForKey(u"max"_qs), V(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(reopened->objectForKey(u"whole"_qs), V(7.0)); // a double, not the integer 7
    EXPECT_EQ(reopened->objectForKey(u"fraction"_qs), V(0.1));
    EXPECT_EQ(reopened->objectForKey(u"inf"_qs), V(-inf));
    const auto storedNaN = reopened->objectForKey(u"nan"_qs);
    ASSERT_TRUE(storedNaN && std::holds_alternative<double>(*storedNaN));
    EXPECT_TRUE(std::isnan(std::get<double>(*storedNaN)));
    EXPECT_EQ(reopened->objectForKey(u"text"_qs), V(u"7"_qs)); // a text, not the integer 7
    EXPECT_EQ(reopened->objectForKey(u"empty"_qs), V(QString()));
    EXPECT_EQ(reopened->objectForKey(u"unicode"_qs), V(u"Grüße ↩︎ 日本"_qs));
    EXPECT_EQ(reopened->objectForKey(u"data"_qs), V(binary));
    EXPECT_EQ(reopened->objectForKey(u"object"_qs), V(false));
    EXPECT_EQ(reopened->objectForKey(u"missing"_qs), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovingAKeyRemovesItFromTheFile)
{
    auto defaults = open();
    defaults->setInteger(u"a"_qs, 1);
    defaults->setInteger(u"b"_qs, 2);
    defaults->removeObject(u"a"_qs);
    EXPECT_EQ(defaults->objectForKey(u"a"_qs), std::nullopt);
    EXPECT_EQ(open()->objectForKey(u"a"_qs), std::nullopt);
    EXPECT_EQ(open()->integerForKey(u"b"_qs), 2);
}

// How each kind of stored value reads through the typed accessors.
struct ConversionCase {
    const char* name;
    UserDefaults::Value value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<QString> asString;
};

TEST_F(UserDefaultsTest, TypedReadsConvertBetweenKinds)
{
    const std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
    const std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
    const ConversionCase cases[] = {
        {"true", true, true, 1, 1.0, u"1"_qs},
        {"false", false, false, 0, 0.0, u"0"_qs},
        {"integer", std::int64_t{7}, true, 7, 7.0, u"7"_qs},
        {"zero", std::int64_t{0}, false, 0, 0.0, u"0"_qs},
        {"negative", std::int64_t{-3}, true, -3, -3.0, u"-3"_qs},
        {"double", 3.7, true, 3, 3.7, u"3.7"_qs},
        {"negative double truncates toward zero", -3.7, true, -3, -3.7, u"-3.7"_qs},
        {"whole double", 340.0, true, 340, 340.0, u"340"_qs},
        {"huge double", 1e300, true, maxInt, 1e300, u"1e+300"_qs},
        {"minus huge double", -1e300, true, minInt, -1e300, u"-1e+300"_qs},
        {"nan", std::numeric_limits<double>::quiet_NaN(), false, 0, std::nan(""), u"nan"_qs},
        {"text 7", u"7"_qs, true, 7, 7.0, u"7"_qs},
        {"text with leading integer", u"  42abc"_qs, true, 42, 42.0, u"  42abc"_qs},
        {"text with decimal", u"3.5"_qs, true, 3, 3.5, u"3.5"_qs},
        {"text with exponent", u"-2.5e2x"_qs, true, -2, -250.0, u"-2.5e2x"_qs},
        {"text YES", u"YES"_qs, true, 0, 0.0, u"YES"_qs},
        {"text true any case", u"tRuE"_qs, true, 0, 0.0, u"tRuE"_qs},
        {"text no", u"no"_qs, false, 0, 0.0, u"no"_qs},
        {"text zero", u"0"_qs, false, 0, 0.0, u"0"_qs},
        {"text without number", u"abc"_qs, false, 0, 0.0, u"abc"_qs},
        {"text too large", u"99999999999999999999"_qs, true, maxInt, 1e20, u"99999999999999999999"_qs},
        {"text too small", u"-99999999999999999999"_qs, true, minInt, -1e20, u"-99999999999999999999"_qs},
        {"empty text", QString(), false, 0, 0.0, QString()},
        {"data", QByteArray("7"), false, 0, 0.0, std::nullopt},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto defaults = open();
        defaults->setObject(u"key"_qs, c.value);
        EXPECT_EQ(defaults->boolForKey(u"key"_qs), c.asBool);
        EXPECT_EQ(defaults->integerForKey(u"key"_qs), c.asInteger);
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(defaults->doubleForKey(u"key"_qs)));
        else
            EXPECT_DOUBLE_EQ(defaults->doubleForKey(u"key"_qs), c.asDouble);
        EXPECT_EQ(defaults->stringForKey(u"key"_qs), c.asString);
        const bool isData = std::holds_alternative<QByteArray>(c.value);
        EXPECT_EQ(defaults->dataForKey(u"key"_qs).has_value(), isData);
    }
}

TEST_F(UserDefaultsTest, MissingKeysReadAsZeroFalseAndNothing)
{
    auto defaults = open();
    EXPECT_FALSE(defaults->boolForKey(u"none"_qs));
    EXPECT_EQ(defaults->integerForKey(u"none"_qs), 0);
    EXPECT_EQ(defaults->doubleForKey(u"none"_qs), 0.0);
    EXPECT_EQ(defaults->stringForKey(u"none"_qs), std::nullopt);
    EXPECT_EQ(defaults->dataForKey(u"none"_qs), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilTheUserHasAValueAndAreNeverWritten)
{
    auto defaults = open();
    defaults->registerDefaults({{u"limit"_qs, std::int64_t{20}}, {u"mode"_qs, u"window"_qs}});
    EXPECT_EQ(defaults->integerForKey(u"limit"_qs), 20);
    EXPECT_EQ(defaults->persistentObjectForKey(u"limit"_qs), std::nullopt);

    defaults->setInteger(u"limit"_qs, 5);
    EXPECT_EQ(defaults->integerForKey(u"limit"_qs), 5);
    // Registering again does not hide the user's value.
    defaults->registerDefaults({{u"limit"_qs, std::int64_t{30}}});
    EXPECT_EQ(defaults->integerForKey(u"limit"_qs), 5);

    const nlohmann::json json = fileJson();
    EXPECT_TRUE(json.contains("limit"));
    EXPECT_FALSE(json.contains("mode"));

    defaults->removeObject(u"limit"_qs);
    EXPECT_EQ(defaults->integerForKey(u"limit"_qs), 30);
    EXPECT_EQ(open()->objectForKey(u"mode"_qs), std::nullopt); // a new store knows no registration
}

TEST_F(UserDefaultsTest, FileIsPrivateAndReplacedWholeOnEveryWrite)
{
    auto defaults = open();
    defaults->setInteger(u"a"_qs, 1);

    struct stat fileInfo {};
    struct stat folderInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &fileInfo), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path()).path()).constData(), &folderInfo), 0);
    EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);

    // A new file takes the old one's place by rename, never by writing into it.
    defaults->setInteger(u"b"_qs, 2);
    struct stat second {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &second), 0);
    EXPECT_NE(second.st_ino, fileInfo.st_ino);
    EXPECT_EQ(second.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"settings.json"_qs});
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"a": {"integer": 1}, "b": {"integer": 2}})"));
}

TEST_F(UserDefaultsTest, BatchWritesOnceWhenTheOutermostBatchEnds)
{
    auto defaults = open();
    defaults->setInteger(u"before"_qs, 1);
    const QByteArray beforeBatch = readFile();
    {
        const UserDefaults::Batch outer(*defaults);
        defaults->setInteger(u"a"_qs, 1);
        {
            const UserDefaults::Batch inner(*defaults);
            defaults->setString(u"b"_qs, u"x"_qs);
        }
        defaults->removeObject(u"before"_qs);
        EXPECT_EQ(readFile(), beforeBatch);
        // Reads see the changes at once.
        EXPECT_EQ(defaults->integerForKey(u"a"_qs), 1);
    }
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"a": {"integer": 1}, "b": {"string": "x"}})"));
}

TEST_F(UserDefaultsTest, EntriesOfUnknownFormAreKeptUntilOverwritten)
{
    writeFile(R"({
        "known": {"integer": 1},
        "future": {"color": [1, 0, 0]},
        "bare": 5,
        "twoForms": {"integer": 1, "string": "1"},
        "fractionalInteger": {"integer": 1.5},
        "badData": {"data": "***"},
        "unsignedHuge": {"integer": 18446744073709551615}
    })");
    auto defaults = open();
    EXPECT_EQ(defaults->objectForKey(u"known"_qs), UserDefaults::Value(std::int64_t{1}));
    for (const QString& key : {u"future"_qs, u"bare"_qs, u"twoForms"_qs, u"fractionalInteger"_qs,
                               u"badData"_qs, u"unsignedHuge"_qs})
        EXPECT_EQ(defaults->objectForKey(key), std::nullopt) << key.toStdString();

    defaults->setBool(u"new"_qs, true);
    defaults->setString(u"bare"_qs, u"now known"_qs);
    const nlohmann::json json = fileJson();
    EXPECT_EQ(json["future"], nlohmann::json::parse(R"({"color": [1, 0, 0]})"));
    EXPECT_EQ(json["twoForms"], nlohmann::json::parse(R"({"integer": 1, "string": "1"})"));
    EXPECT_EQ(json["fractionalInteger"], nlohmann::json::parse(R"({"integer": 1.5})"));
    EXPECT_EQ(json["badData"], nlohmann::json::parse(R"({"data": "***"})"));
    EXPECT_EQ(json["unsignedHuge"], nlohmann::json::parse(R"({"integer": 18446744073709551615})"));
    EXPECT_EQ(json["bare"], nlohmann::json::parse(R"({"string": "now known"})"));
    EXPECT_EQ(json["new"], nlohmann::json::parse(R"({"bool": true})"));
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideBeforeTheFirstWriteAndNeverOverwritten)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"not JSON", "{\"a\": {\"integer\": 1}"},
        {"an array", "[1, 2]"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.filePath(u"Tulvo"_qs)).removeRecursively();
        writeFile(c.content);

        auto defaults = open();
        EXPECT_TRUE(defaults->persistentKeys().isEmpty());
        // Reading alone leaves the file where it is.
        EXPECT_EQ(readFile(), c.content);
        EXPECT_FALSE(QFileInfo::exists(path() + u".unreadable"_qs));

        defaults->setInteger(u"a"_qs, 2);
        EXPECT_EQ(readFile(u"Tulvo/settings.json.unreadable"_qs), c.content);
        EXPECT_EQ(open()->integerForKey(u"a"_qs), 2);
        // Only once: later writes replace the new file.
        defaults->setInteger(u"a"_qs, 3);
        EXPECT_EQ(readFile(u"Tulvo/settings.json.unreadable"_qs), c.content);
        EXPECT_FALSE(QFileInfo::exists(path() + u".unreadable.2"_qs));
    }
}

TEST_F(UserDefaultsTest, AnEarlierSetAsideFileIsNotReplaced)
{
    writeFile("first broken", u"Tulvo/settings.json.unreadable"_qs);
    writeFile("second broken");
    open()->setBool(u"a"_qs, true);
    EXPECT_EQ(readFile(u"Tulvo/settings.json.unreadable"_qs), QByteArray("first broken"));
    EXPECT_EQ(readFile(u"Tulvo/settings.json.unreadable.2"_qs), QByteArray("second broken"));
}

// `depth` arrays one inside the other around `inner`.
QByteArray nestedArrays(int depth, const QByteArray& inner = {})
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST_F(UserDefaultsTest, AFileTooLargeOrTooDeepIsKeptAsideAndTheDefaultsAreUsed)
{
    const int maxDepth = UserDefaults::kMaxNestingDepth;
    const QByteArray padding(UserDefaults::kMaxFileBytes, 'x');
    struct Case {
        const char* name;
        QByteArray content;
        bool readable;
    };
    const Case cases[] = {
        {"a hundred thousand levels", "{\"a\": {\"integer\": 1}, \"deep\": " + nestedArrays(100000) + "}",
         false},
        {"bare deep arrays", nestedArrays(100000), false},
        {"one level too deep", "{\"a\": {\"integer\": 1}, \"deep\": " + nestedArrays(maxDepth) + "}", false},
        {"deepest allowed", "{\"a\": {\"integer\": 1}, \"deep\": " + nestedArrays(maxDepth - 1) + "}", true},
        {"brackets inside texts do not count",
         "{\"a\": {\"integer\": 1}, \"text\": \"" + QByteArray(100000, '[') + "\\\"{\"}", true},
        {"larger than the limit", "{\"a\": {\"integer\": 1}, \"pad\": {\"string\": \"" + padding + "\"}}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.filePath(u"Tulvo"_qs)).removeRecursively();
        writeFile(c.content);

        auto defaults = open();
        defaults->registerDefaults({{u"a"_qs, std::int64_t{7}}});
        EXPECT_EQ(defaults->integerForKey(u"a"_qs), c.readable ? 1 : 7);
        defaults->setBool(u"b"_qs, true);
        if (c.readable) {
            EXPECT_FALSE(QFileInfo::exists(path() + u".unreadable"_qs));
            EXPECT_EQ(open()->integerForKey(u"a"_qs), 1);
        } else {
            EXPECT_EQ(readFile(u"Tulvo/settings.json.unreadable"_qs), c.content);
            EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"b": {"bool": true}})"));
        }
        EXPECT_TRUE(open()->boolForKey(u"b"_qs));
    }
}

TEST_F(UserDefaultsTest, UnknownValuesAreWrittenBackAsTheTextTheyCameWith)
{
    // Deep and wide, as another version might write it: indenting this would multiply its size.
    QByteArray wide;
    for (int i = 0; i < 4000; ++i)
        wide += (i ? ",[1.50, \"x\"]" : "[1.50, \"x\"]");
    const QByteArray deep = nestedArrays(UserDefaults::kMaxNestingDepth - 3, wide);
    const QByteArray indented = "{\n      \"color\" : [ 1,\t0, 0 ],\n      \"unicode\": \"\\u00e9\"\n    }";
    const QByteArray original =
        "{\"deep\": {\"future\": " + deep + "}, \"indented\": " + indented + ", \"known\": {\"integer\": 1}}";
    writeFile(original);

    auto defaults = open();
    EXPECT_EQ(defaults->integerForKey(u"known"_qs), 1);
    defaults->setBool(u"new"_qs, true);

    const QByteArray saved = readFile();
    EXPECT_TRUE(saved.contains("{\"future\": " + deep + "}"));
    EXPECT_TRUE(saved.contains(indented));
    const QByteArray added = "\"new\": {\"bool\":true},\n";
    EXPECT_LE(saved.size(), original.size() + added.size() + 16);
    const nlohmann::json json = fileJson();
    EXPECT_EQ(json["indented"], nlohmann::json::parse(indented.toStdString()));
    EXPECT_EQ(json["new"], nlohmann::json::parse(R"({"bool": true})"));

    // And again after a reopen: the text does not drift from save to save.
    open()->setBool(u"new"_qs, false);
    EXPECT_TRUE(readFile().contains("{\"future\": " + deep + "}"));
    EXPECT_TRUE(readFile().contains(indented));
}

TEST_F(UserDefaultsTest, NothingIsWrittenThroughALinkThatLeavesTheFolder)
{
    struct Case {
        const char* name;
        // Where the link leads, from the temporary folder; the target is made when it has content.
        QString target;
        std::optional<QByteArray> targetContent;
        bool linkMadeAfterStart;
    };
    const QByteArray outsideSettings = R"({"a": {"integer": 9}})";
    const Case cases[] = {
        {"to nothing", u"outside/missing.json"_qs, std::nullopt, false},
        {"to nothing in a folder that does not exist", u"nowhere/missing.json"_qs, std::nullopt, false},
        {"to a file outside", u"outside/other.json"_qs, outsideSettings, false},
        {"to a file beside the folder", u"Tulvo.json"_qs, outsideSettings, false},
        {"to nothing, made after the start", u"outside/missing.json"_qs, std::nullopt, true},
        {"to a file outside, made after the start", u"outside/other.json"_qs, outsideSettings, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : {u"Tulvo"_qs, u"outside"_qs})
            QDir(folder.filePath(name)).removeRecursively();
        QFile::remove(folder.filePath(u"Tulvo.json"_qs));
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"Tulvo"_qs));
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"outside"_qs));
        const QString target = folder.filePath(c.target);
        if (c.targetContent) writeFile(*c.targetContent, c.target);
        const auto makeLink = [&] { ASSERT_TRUE(QFile::link(target, path())); };

        if (!c.linkMadeAfterStart) makeLink();
        auto defaults = open();
        EXPECT_EQ(defaults->objectForKey(u"a"_qs), std::nullopt);
        if (c.linkMadeAfterStart) makeLink();
        defaults->setInteger(u"b"_qs, 2);

        // The target is as it was, and the link itself is what went aside.
        EXPECT_EQ(QFileInfo::exists(target), c.targetContent.has_value());
        if (c.targetContent) {
            EXPECT_EQ(readFile(c.target), *c.targetContent);
        }
        const QFileInfo aside(path() + u".unreadable"_qs);
        EXPECT_TRUE(aside.isSymLink());
        EXPECT_EQ(aside.symLinkTarget(), target);
        // The settings are in a file of their own in the folder.
        EXPECT_FALSE(QFileInfo(path()).isSymLink());
        EXPECT_TRUE(QFileInfo(path()).isFile());
        EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"b": {"integer": 2}})"));
    }
}

TEST_F(UserDefaultsTest, ALinkToAFileInTheSameFolderIsFollowed)
{
    writeFile(R"({"a": {"integer": 1}})", u"Tulvo/real.json"_qs);
    ASSERT_TRUE(QFile::link(u"real.json"_qs, path()));
    auto defaults = open();
    EXPECT_EQ(defaults->integerForKey(u"a"_qs), 1);
    defaults->setInteger(u"b"_qs, 2);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path() + u".unreadable"_qs));
    EXPECT_EQ(nlohmann::json::parse(readFile(u"Tulvo/real.json"_qs).toStdString()),
              nlohmann::json::parse(R"({"a": {"integer": 1}, "b": {"integer": 2}})"));
}

TEST_F(UserDefaultsTest, AFileThatCannotBeOpenedIsTreatedAsUnreadable)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"Tulvo/settings.json/inside"_qs));
    auto defaults = open();
    defaults->setBool(u"a"_qs, true);
    EXPECT_TRUE(QFileInfo(folder.filePath(u"Tulvo/settings.json.unreadable/inside"_qs)).isDir());
    EXPECT_TRUE(open()->boolForKey(u"a"_qs));
}

TEST_F(UserDefaultsTest, AFailedWriteLeavesTheValuesInMemoryAndLaterWritesRetry)
{
    // A file where the settings folder should be: nothing can be written.
    writeFile("blocker", u"blocked"_qs);
    UserDefaults defaults(folder.filePath(u"blocked/settings.json"_qs));
    defaults.setInteger(u"a"_qs, 1);
    EXPECT_EQ(defaults.integerForKey(u"a"_qs), 1);
    EXPECT_EQ(readFile(u"blocked"_qs), QByteArray("blocker"));

    ASSERT_TRUE(QFile::remove(folder.filePath(u"blocked"_qs)));
    defaults.setInteger(u"b"_qs, 2);
    UserDefaults reopened(folder.filePath(u"blocked/settings.json"_qs));
    EXPECT_EQ(reopened.integerForKey(u"a"_qs), 1);
    EXPECT_EQ(reopened.integerForKey(u"b"_qs), 2);
}

TEST_F(UserDefaultsTest, InTheBackgroundChangesMadeBeforeTheWriteStartsAreWrittenOnceWithTheLatestValues)
{
    ManualExecutor executor;
    auto defaults = open();
    defaults->writeInBackground(&executor);
    for (int i = 1; i <= 50; ++i)
        defaults->setInteger(u"count"_qs, i);
    defaults->setString(u"name"_qs, u"last"_qs);

    // Readers see the values at once; the file waits for the one queued write.
    EXPECT_EQ(defaults->integerForKey(u"count"_qs), 50);
    EXPECT_EQ(defaults->stringForKey(u"name"_qs), u"last"_qs);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(executor.pending(), 1u);

    EXPECT_EQ(executor.runAll(), 1);
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"count": {"integer": 50}, "name": {"string": "last"}})"));

    // A change after the write queues the next one.
    defaults->removeObject(u"name"_qs);
    EXPECT_EQ(executor.pending(), 1u);
    executor.runAll();
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"count": {"integer": 50}})"));
}

TEST_F(UserDefaultsTest, PendingBackgroundWritesReachTheFileWhenTheStoreStopsWritingInTheBackgroundOrEnds)
{
    ManualExecutor executor;
    auto defaults = open();
    defaults->writeInBackground(&executor);
    defaults->setInteger(u"a"_qs, 1);
    defaults->writeInBackground(nullptr);
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"a": {"integer": 1}})"));
    // Written at once again.
    defaults->setInteger(u"b"_qs, 2);
    EXPECT_EQ(fileJson(), nlohmann::json::parse(R"({"a": {"integer": 1}, "b": {"integer": 2}})"));

    defaults->writeInBackground(&executor);
    defaults->setInteger(u"c"_qs, 3);
    defaults.reset();
    EXPECT_EQ(open()->integerForKey(u"c"_qs), 3);
    // The drain the executor still holds finds nothing left to do.
    executor.runAll();
    EXPECT_EQ(open()->integerForKey(u"c"_qs), 3);
}

TEST_F(UserDefaultsTest, AFailedBackgroundWriteIsTriedAgainAtTheNextChange)
{
    writeFile("blocker", u"blocked"_qs);
    ManualExecutor executor;
    UserDefaults defaults(folder.filePath(u"blocked/settings.json"_qs));
    defaults.writeInBackground(&executor);
    defaults.setInteger(u"a"_qs, 1);
    executor.runAll();
    EXPECT_EQ(readFile(u"blocked"_qs), QByteArray("blocker"));

    ASSERT_TRUE(QFile::remove(folder.filePath(u"blocked"_qs)));
    defaults.setInteger(u"b"_qs, 2);
    executor.runAll();
    UserDefaults reopened(folder.filePath(u"blocked/settings.json"_qs));
    EXPECT_EQ(reopened.integerForKey(u"a"_qs), 1);
    EXPECT_EQ(reopened.integerForKey(u"b"_qs), 2);
}

TEST_F(UserDefaultsTest, AReaderOfTheFileNeverSeesAHalfWrittenFile)
{
    ThreadPoolExecutor executor;
    auto defaults = open();
    defaults->writeInBackground(&executor);
    defaults->setInteger(u"round"_qs, 0);
    defaults->flush();

    std::atomic<bool> writing = true;
    std::atomic<int> reads = 0;
    std::atomic<int> broken = 0;
    std::thread reader([&] {
        while (writing || reads == 0) {
            const QByteArray bytes = readFile();
            const auto json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            if (json.is_discarded() || !json.contains("round")) ++broken;
            ++reads;
        }
    });
    // Large enough that a write takes several system calls.
    const QString filler(64 * 1024, u'x');
    for (int round = 1; round <= 200; ++round) {
        const UserDefaults::Batch batch(*defaults);
        defaults->setString(u"filler"_qs, filler + QString::number(round));
        defaults->setInteger(u"round"_qs, round);
    }
    defaults->flush();
    writing = false;
    reader.join();

    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(fileJson()["round"], nlohmann::json::parse(R"({"integer": 200})"));
}

TEST_F(UserDefaultsTest, StandardFileLivesInTheProductFolderOfTheConfigHome)
{
    TemporaryHome home;
    EXPECT_EQ(UserDefaults::standardFilePath(), home.filePath(u".config/Tulvo/settings.json"_qs));
    home.set("XDG_CONFIG_HOME", home.filePath(u"elsewhere"_qs));
    EXPECT_EQ(UserDefaults::standardFilePath(), home.filePath(u"elsewhere/Tulvo/settings.json"_qs));
    // A relative folder is not a valid base folder.
    home.set("XDG_CONFIG_HOME", u"relative"_qs);
    EXPECT_EQ(UserDefaults::standardFilePath(), home.filePath(u".config/Tulvo/settings.json"_qs));
}

} // namespace tulvo::testing
