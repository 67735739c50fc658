// On-device translation on Apertium: the program's codes for Apertium's, the pairs read from a data
// folder's mode files, the Debian package of a pair, the states and answers of the on-device service
// over a scripted runner, and the real runner on the apertium program (installed by
// scripts/bootstrap with its English-Spanish pair) and on stand-in programs.

#include "translation/ApertiumTranslation.h"
#include "translation/ApertiumPairs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <stop_token>
#include <thread>

namespace tulvo::apertium_translation_test {

using PackStatus = OnDeviceTranslation::PackStatus;
using FailureKind = OnDeviceTranslation::Failure::Kind;
using RunFailure = ApertiumRunning::Failure;

// A data folder whose modes/ holds the given file names (their content is never read).
class DataFolder {
public:
    explicit DataFolder(const QStringList& modeFiles)
    {
        EXPECT_TRUE(QDir(m_folder.path()).mkdir(u"modes"_qs));
        for (const QString& name : modeFiles) {
            QFile file(modes() + u'/' + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("lt-proc 'x.bin'\n");
        }
    }
    QString path() const { return m_folder.path(); }
    QString modes() const { return m_folder.filePath(u"modes"_qs); }

private:
    QTemporaryDir m_folder;
};

// A runner that answers "<mode>:<text>" unless told to fail, and records its runs.
class ScriptedRunner final : public ApertiumRunning {
public:
    struct Run {
        QString dataFolder;
        QString mode;
        QString text;
    };

    bool isInstalled() const override { return installed; }
    std::expected<QString, Failure> translate(const QString& dataFolder, const QString& mode,
                                              const QString& text, std::stop_token) override
    {
        const std::lock_guard lock(m_lock);
        m_runs.push_back({dataFolder, mode, text});
        if (failure) return std::unexpected(*failure);
        if (answer) return *answer;
        // Each paragraph marked, as Apertium translates paragraph by paragraph.
        QStringList paragraphs = text.split(u"\n\n"_qs);
        for (QString& paragraph : paragraphs)
            paragraph = mode + u':' + paragraph;
        return paragraphs.join(u"\n\n"_qs);
    }
    std::vector<Run> runs() const
    {
        const std::lock_guard lock(m_lock);
        return m_runs;
    }

    bool installed = true;
    std::optional<Failure> failure;
    // Answered as it stands instead of the marked paragraphs.
    std::optional<QString> answer;

private:
    mutable std::mutex m_lock;
    std::vector<Run> m_runs;
};

TEST(ApertiumPairsTest, ApertiumCodesMapToTheProgramsCodes)
{
    const struct {
        const char16_t* apertium;
        std::optional<QString> program;
    } cases[] = {
        {u"eng", u"en"_qs},     {u"en", u"en"_qs},      {u"spa", u"es"_qs},  {u"cat", u"ca"_qs},
        {u"glg", u"gl"_qs},     {u"hbs", u"sh"_qs},     {u"zlm", u"ms"_qs},  {u"nob", u"nb"_qs},
        {u"nno", u"nn"_qs},     {u"ast", u"ast"_qs},    {u"epo", u"eo"_qs},  {u"deu", u"de"_qs},
        {u"xyz", std::nullopt}, {u"ENG", std::nullopt}, {u"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apertium::programLanguage(QStringView(c.apertium)), c.program)
            << QString::fromUtf16(c.apertium).toStdString();
}

TEST(ApertiumPairsTest, TheInstalledPairsAreTheModeFilesOfKnownCodes)
{
    const DataFolder data({u"eng-spa.mode"_qs, u"spa-eng.mode"_qs, u"en-gl.mode"_qs,
                           u"eng-cat_valencia.mode"_qs, u"spa-eng_US.mode"_qs, u"xxx-spa.mode"_qs,
                           u"eng-spa.mode.bak"_qs, u"README"_qs, u"eng-spa-debug.mode"_qs});
    const std::vector<apertium::InstalledPair> expected{
        {u"en"_qs, u"gl"_qs, u"en-gl"_qs},
        {u"en"_qs, u"es"_qs, u"eng-spa"_qs},
        {u"es"_qs, u"en"_qs, u"spa-eng"_qs},
    };
    EXPECT_EQ(apertium::readInstalledPairs(data.modes()), expected);
    EXPECT_TRUE(apertium::readInstalledPairs(data.path() + u"/missing"_qs).empty());
}

TEST(ApertiumPairsTest, APairIsFoundByLanguageInItsOwnDirectionOnly)
{
    const std::vector<apertium::InstalledPair> pairs{{u"en"_qs, u"es"_qs, u"eng-spa"_qs}};
    EXPECT_EQ(apertium::findPair(pairs, u"en"_qs, u"es"_qs), pairs.front());
    EXPECT_EQ(apertium::findPair(pairs, u"en-US"_qs, u"es-419"_qs), pairs.front()) << "regions do not count";
    EXPECT_EQ(apertium::findPair(pairs, u"es"_qs, u"en"_qs), std::nullopt);
    EXPECT_EQ(apertium::findPair(pairs, u"en"_qs, u"de"_qs), std::nullopt);
}

TEST(ApertiumPairsTest, EachDebianPairNamesItsPackageInBothDirections)
{
    const struct {
        const char16_t* source;
        const char16_t* target;
        std::optional<QString> package;
    } cases[] = {
        {u"en", u"es", u"apertium-eng-spa"_qs},
        {u"es", u"en", u"apertium-eng-spa"_qs},
        {u"en", u"ca", u"apertium-eng-cat"_qs},
        {u"gl", u"en", u"apertium-en-gl"_qs},
        {u"pt-BR", u"gl", u"apertium-pt-gl"_qs},
        {u"fr", u"es", u"apertium-fr-es"_qs},
        {u"en", u"de", std::nullopt},
        {u"zh-Hans", u"en", std::nullopt},
        {u"en", u"en", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apertium::debianPackage(QString::fromUtf16(c.source), QString::fromUtf16(c.target)),
                  c.package)
            << QString::fromUtf16(c.source).toStdString() << "->"
            << QString::fromUtf16(c.target).toStdString();
}

TEST(ApertiumTranslationTest, APairIsInstalledDownloadableOrUnsupported)
{
    const DataFolder data({u"eng-spa.mode"_qs});
    auto runner = std::make_shared<ScriptedRunner>();
    ApertiumTranslation translation(runner, data.path());
    EXPECT_TRUE(translation.isSupported());
    EXPECT_EQ(translation.status(u"en"_qs, u"es"_qs), PackStatus::installed);
    EXPECT_EQ(translation.status(u"es"_qs, u"en"_qs), PackStatus::supported)
        << "its other direction is missing";
    EXPECT_EQ(translation.status(u"en"_qs, u"ca"_qs), PackStatus::supported);
    EXPECT_EQ(translation.status(u"en"_qs, u"de"_qs), PackStatus::unsupported);
    EXPECT_EQ(translation.packageName(u"ca"_qs, u"en"_qs), u"apertium-eng-cat"_qs);

    // A package installed meanwhile counts at the next question.
    QFile added(data.modes() + u"/eng-cat.mode"_qs);
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    EXPECT_EQ(translation.status(u"en"_qs, u"ca"_qs), PackStatus::installed);

    runner->installed = false;
    EXPECT_FALSE(translation.isSupported());
    EXPECT_FALSE(ApertiumTranslation(nullptr, data.path()).isSupported());
}

TEST(ApertiumTranslationTest, AllTextsGoInOneRunAndComeBackApartUnderTheirIdentifiers)
{
    const DataFolder data({u"eng-spa.mode"_qs});
    auto runner = std::make_shared<ScriptedRunner>();
    ApertiumTranslation translation(runner, data.path());
    const auto answered = translation.translate({{u"The house\n"_qs, u"a"_qs},
                                                 {u"$(rm -rf x) 'q'"_qs, u"b"_qs},
                                                 {u"  two lines\nof one paragraph"_qs, u"c"_qs},
                                                 {u"first paragraph\n \n\nsecond\n\nthird "_qs, u"d"_qs},
                                                 {u" \n "_qs, u"e"_qs}},
                                                u"en-GB"_qs, u"es"_qs, false, {});
    ASSERT_TRUE(answered.has_value()) << answered.error().description.toStdString();
    ASSERT_EQ(answered->size(), 5U);
    const struct {
        QString id;
        QString text;
    } expected[] = {
        {u"a"_qs, u"eng-spa:The house\n"_qs},
        {u"b"_qs, u"eng-spa:$(rm -rf x) 'q'"_qs},
        {u"c"_qs, u"  eng-spa:two lines\nof one paragraph"_qs},
        {u"d"_qs, u"eng-spa:first paragraph\n \n\neng-spa:second\n\neng-spa:third "_qs},
        {u"e"_qs, u" \n "_qs},
    };
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        EXPECT_EQ((*answered)[index].clientIdentifier, expected[index].id);
        EXPECT_EQ((*answered)[index].targetText, expected[index].text) << index;
        EXPECT_EQ((*answered)[index].sourceLanguage, u"en"_qs);
        EXPECT_EQ((*answered)[index].targetLanguage, u"es"_qs);
    }
    const std::vector<ScriptedRunner::Run> runs = runner->runs();
    ASSERT_EQ(runs.size(), 1U) << "one run for the whole request";
    EXPECT_EQ(runs[0].dataFolder, data.path());
    EXPECT_EQ(runs[0].mode, u"eng-spa"_qs);
    EXPECT_EQ(runs[0].text, u"The house\n\n$(rm -rf x) 'q'\n\ntwo lines\nof one paragraph\n\nfirst "
                            "paragraph\n\nsecond\n\nthird"_qs);
}

TEST(ApertiumTranslationTest, AnAnswerWithoutOneParagraphPerTextFails)
{
    const DataFolder data({u"eng-spa.mode"_qs});
    for (const QString& answer : {u"una\n\ndos\n\ntres"_qs, u"una y dos"_qs}) {
        auto runner = std::make_shared<ScriptedRunner>();
        runner->answer = answer;
        const auto answered =
            ApertiumTranslation(runner, data.path())
                .translate({{u"one"_qs, u"1"_qs}, {u"two"_qs, u"2"_qs}}, u"en"_qs, u"es"_qs, false, {});
        ASSERT_FALSE(answered.has_value()) << answer.toStdString();
        EXPECT_EQ(answered.error().kind, FailureKind::other);
        EXPECT_TRUE(answered.error().description.contains(u"for the 2 sent"_qs))
            << answered.error().description.toStdString();
    }
}

TEST(ApertiumTranslationTest, WhatFailsBeforeAndWhileApertiumRuns)
{
    const struct {
        const char* name;
        std::optional<QString> source;
        QString target;
        std::optional<RunFailure> runFailure;
        FailureKind expected;
        // Runs made.
        size_t runs;
    } cases[] = {
        {"no source", std::nullopt, u"es"_qs, std::nullopt, FailureKind::unableToIdentifyLanguage, 0},
        {"a Debian pair not installed", u"en"_qs, u"ca"_qs, std::nullopt, FailureKind::notInstalled, 0},
        {"a pair Debian lacks", u"en"_qs, u"de"_qs, std::nullopt, FailureKind::unsupportedLanguagePairing, 0},
        {"the program fails", u"en"_qs, u"es"_qs, RunFailure{RunFailure::Kind::failed, u"broken pipe"_qs},
         FailureKind::other, 1},
        {"the program times out", u"en"_qs, u"es"_qs, RunFailure{RunFailure::Kind::timedOut, u"too slow"_qs},
         FailureKind::other, 1},
        {"the caller stops it", u"en"_qs, u"es"_qs, RunFailure{RunFailure::Kind::cancelled, {}},
         FailureKind::cancelled, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataFolder data({u"eng-spa.mode"_qs});
        auto runner = std::make_shared<ScriptedRunner>();
        runner->failure = c.runFailure;
        ApertiumTranslation translation(runner, data.path());
        const auto answered =
            translation.translate({{u"one"_qs, u"1"_qs}, {u"two"_qs, u"2"_qs}, {u"three"_qs, u"3"_qs}},
                                  c.source, c.target, true, {});
        ASSERT_FALSE(answered.has_value());
        EXPECT_EQ(answered.error().kind, c.expected);
        if (c.runFailure) {
            EXPECT_EQ(answered.error().description, c.runFailure->description);
        }
        EXPECT_EQ(runner->runs().size(), c.runs);
    }

    // Without the program nothing is run.
    const DataFolder data({u"eng-spa.mode"_qs});
    auto runner = std::make_shared<ScriptedRunner>();
    runner->installed = false;
    const auto answered = ApertiumTranslation(runner, data.path())
                              .translate({{u"one"_qs, u"1"_qs}}, u"en"_qs, u"es"_qs, true, {});
    ASSERT_FALSE(answered.has_value());
    EXPECT_EQ(answered.error().kind, FailureKind::unavailable);
    EXPECT_TRUE(runner->runs().empty());
}

// ---- The real runner

// A stand-in for the apertium program: a shell script of the test's own.
class StandInProgram {
public:
    explicit StandInProgram(const QByteArray& body)
    {
        QFile file(m_folder.filePath(u"apertium"_qs));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        EXPECT_TRUE(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QString path() const { return m_folder.filePath(u"apertium"_qs); }
    QString folderPath() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

TEST(ApertiumProcessTest, TheRealProgramTranslatesEnglishIntoSpanish)
{
    ApertiumProcess process;
    ASSERT_TRUE(process.isInstalled()) << "scripts/bootstrap installs apertium";
    ApertiumTranslation translation(std::make_shared<ApertiumProcess>());
    ASSERT_EQ(translation.status(u"en"_qs, u"es"_qs), PackStatus::installed)
        << "scripts/bootstrap installs apertium-eng-spa";

    const auto answered =
        translation.translate({{u"The house is red."_qs, u"0"_qs}}, u"en"_qs, u"es"_qs, false, {});
    ASSERT_TRUE(answered.has_value()) << answered.error().description.toStdString();
    ASSERT_EQ(answered->size(), 1U);
    const QString spanish = answered->front().targetText;
    EXPECT_TRUE(spanish.contains(u"casa"_qs)) << spanish.toStdString();
    EXPECT_TRUE(spanish.contains(u"roja"_qs)) << spanish.toStdString();
    EXPECT_FALSE(spanish.contains(u"house"_qs)) << spanish.toStdString();
}

TEST(ApertiumProcessTest, ArgumentsGoOneByOneAndTheTextOnStandardInput)
{
    // Prints its arguments one a line, then its input.
    const StandInProgram program("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; cat");
    ApertiumProcess process(program.path());
    ASSERT_TRUE(process.isInstalled());
    const QString text = u"$(touch injected) ; `id` \"q\" 'é'\n"_qs;
    const auto answered = process.translate(u"/data folder"_qs, u"eng-spa"_qs, text, {});
    ASSERT_TRUE(answered.has_value()) << answered.error().description.toStdString();
    EXPECT_EQ(*answered, u"[-u]\n[-d]\n[/data folder]\n[eng-spa]\n"_qs + text);
    EXPECT_FALSE(QFile::exists(program.folderPath() + u"/injected"_qs));
}

TEST(ApertiumProcessTest, AFailingSlowOrStoppedRunFails)
{
    const StandInProgram failing("echo 'Error: Mode eng-spa does not exist' >&2; exit 1");
    auto failed = ApertiumProcess(failing.path()).translate(u"/d"_qs, u"eng-spa"_qs, u"x"_qs, {});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, RunFailure::Kind::failed);
    EXPECT_TRUE(failed.error().description.contains(u"does not exist"_qs))
        << failed.error().description.toStdString();

    const StandInProgram slow("exec sleep 60");
    auto timedOut = ApertiumProcess(slow.path(), std::chrono::milliseconds(200))
                        .translate(u"/d"_qs, u"eng-spa"_qs, u"x"_qs, {});
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().kind, RunFailure::Kind::timedOut);

    // Stopped while it runs: the program writes a sentinel file once started, the test waits for it
    // and then fires the stop token.
    const StandInProgram waiting("touch \"$(dirname \"$0\")/started\"; exec sleep 60");
    std::stop_source stop;
    std::expected<QString, RunFailure> stopped = QString();
    std::jthread caller([&] {
        stopped = ApertiumProcess(waiting.path(), std::chrono::minutes(5))
                      .translate(u"/d"_qs, u"eng-spa"_qs, u"x"_qs, stop.get_token());
    });
    const QString sentinel = waiting.folderPath() + u"/started"_qs;
    const QDeadlineTimer patience(std::chrono::seconds(60));
    while (!QFile::exists(sentinel) && !patience.hasExpired())
        std::this_thread::yield();
    EXPECT_TRUE(QFile::exists(sentinel)) << "the program never started";
    stop.request_stop();
    caller.join();
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, RunFailure::Kind::cancelled);

    ApertiumProcess missing(u"/nonexistent/apertium"_qs);
    EXPECT_FALSE(missing.isInstalled());
    auto notRun = missing.translate(u"/d"_qs, u"eng-spa"_qs, u"x"_qs, {});
    ASSERT_FALSE(notRun.has_value());
    EXPECT_EQ(notRun.error().kind, RunFailure::Kind::failed);
}

} // namespace tulvo::apertium_translation_test
