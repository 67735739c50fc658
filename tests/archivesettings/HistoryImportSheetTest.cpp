// The history import sheet over a fake open dialog and import run that the test answers by hand;
// and both archive sheets end to end over the panel's real archive runs and real histories (SQLite
// in temporary folders): a sealed export made from the export sheet imports into an empty history,
// and so does an archive packed by the standard zip tool around a hand-written manifest.

#include "fakes/FakePanelRequests.h"
#include "fakes/ManualExecutor.h"
#include "interfacesettings/LookSettings.h"
#include "panelsettings/RenderedLook.h"
#include "portability/HistoryArchiveFixture.h"
#include "settingswindow/SettingsWindowFixture.h"

#include "archivesettings/HistoryExportSheet.h"
#include "archivesettings/HistoryImportSheet.h"
#include "panel/HistoryArchiveRuns.h"
#include "portability/ArchiveEntryNames.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace import_sheet_test {

using ImportResult = std::expected<HistoryImporter::Summary, HistoryArchiveError>;

// The open dialog and the import run, answered by the test.
struct FakeImport {
    struct Run {
        QString path;
        std::optional<QString> password;
        HistoryImportSheetDeps::Progress progress;
        HistoryImportSheetDeps::ImportDone done;
    };

    HistoryImportSheetDeps deps(const Localizer& texts)
    {
        return HistoryImportSheetDeps{
            .texts = texts,
            .chooseArchive =
                [this](HistoryImportSheetDeps::PathChosen done) {
                    ++dialogs;
                    pendingDialog = std::move(done);
                },
            .runImport =
                [this](const QString& path, const std::optional<QString>& password,
                       HistoryImportSheetDeps::Progress progress, HistoryImportSheetDeps::ImportDone done) {
                    runs.push_back({path, password, std::move(progress), std::move(done)});
                },
            .isSealed = [](const QString& path) { return path.endsWith(QStringLiteral("sealed.tulvo")); },
        };
    }
    void choose(std::optional<QString> path) { std::exchange(pendingDialog, {})(std::move(path)); }

    int dialogs = 0;
    HistoryImportSheetDeps::PathChosen pendingDialog;
    std::vector<Run> runs;
};

using Rows = std::vector<std::pair<QString, QString>>;

// The panel's archive runs over one history, with the file dialog answered by `answer` and the
// background work and main queue driven by settle().
struct ArchiveRunsOver {
    ArchiveRunsOver(std::shared_ptr<ClipStore> store, const Localizer& texts)
        : runs(answering, HistoryArchiveRunsServices{
                              .store = std::move(store),
                              .mainQueue = mainQueue,
                              .executor = executor,
                              .texts = &texts,
                              .showToast = [this](const QString& text) { toasts.push_back(text); },
                              .showDialog =
                                  [this](bool save, const FileDialogRequest& request,
                                         std::function<void(std::optional<QString>)> done) {
                                      shown.push_back({save, request.suggestedName});
                                      done(answer);
                                  },
                          })
    {
    }

    // Runs the background work and the main queue's work until neither has anything left.
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    FakePanelRequests requests;
    PanelRequests answering = requests.requests();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::optional<QString> answer;
    std::vector<std::pair<bool, QString>> shown;
    std::vector<QString> toasts;
    HistoryArchiveRuns runs; // last: uses the above
};

} // namespace import_sheet_test

using import_sheet_test::ArchiveRunsOver;
using import_sheet_test::FakeImport;
using import_sheet_test::Rows;

class HistoryImportSheetTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<HistoryImportSheet> makeSheet()
    {
        auto sheet = std::make_unique<HistoryImportSheet>(fake.deps(*texts));
        sheet->show();
        return sheet;
    }
    using Kind = HistoryImportSheet::Phase::Kind;
    using Summary = HistoryImporter::Summary;

    FakeImport fake;
};

TEST_F(HistoryImportSheetTest, APlainArchiveImportsAtOnceWithProgressAndASummary)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->phase().kind, Kind::choosing);
    EXPECT_TRUE(sheet->chooseButton()->isVisible());
    EXPECT_TRUE(sheet->chooseButton()->isDefault());

    // A cancelled dialog leaves the introduction.
    sheet->chooseButton()->click();
    fake.choose(std::nullopt);
    EXPECT_EQ(sheet->phase().kind, Kind::choosing);
    EXPECT_TRUE(fake.runs.empty());

    sheet->chooseButton()->click();
    ASSERT_EQ(fake.dialogs, 2);
    EXPECT_FALSE(sheet->chooseButton()->isEnabled()) << "while the open dialog is up";
    sheet->chooseButton()->click();
    EXPECT_EQ(fake.dialogs, 2);
    fake.choose(QStringLiteral("/tmp/plain.tulvo"));
    ASSERT_EQ(fake.runs.size(), 1u);
    EXPECT_EQ(fake.runs[0].path, "/tmp/plain.tulvo");
    EXPECT_TRUE(sheet->cancelButton()->isHidden());
    EXPECT_EQ(fake.runs[0].password, std::nullopt);
    EXPECT_EQ(sheet->phase().kind, Kind::importing);
    EXPECT_EQ(sheet->progressBar()->maximum(), 0);
    EXPECT_EQ(sheet->progressLabel()->text(), "Reading the archive…");
    EXPECT_FALSE(sheet->cancelButton()->isVisible()) << "no control while the import runs";
    EXPECT_FALSE(sheet->chooseButton()->isVisible());

    // Escape does not take the sheet away from a running import.
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible());

    fake.runs[0].progress(3, 10);
    EXPECT_EQ(sheet->progressBar()->value(), 3);
    EXPECT_EQ(sheet->progressLabel()->text(), "3 of 10 clips");
    fake.runs[0].done(Summary{7, 3, 0});
    fake.runs[0].progress(10, 10);
    EXPECT_EQ(sheet->phase().kind, Kind::done) << "a late report brought the progress back";
    EXPECT_EQ(sheet->phase().summary, (Summary{7, 3, 0}));
    EXPECT_EQ(sheet->resultRows(), (Rows{{"Imported", "7"}, {"Already in the history", "3"}}));
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    sheet->doneButton()->click();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(HistoryImportSheetTest, ASealedArchiveAsksItsPasswordAgainAfterAWrongOne)
{
    auto sheet = makeSheet();
    sheet->chooseButton()->click();
    fake.choose(QStringLiteral("/tmp/sealed.tulvo"));
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_EQ(sheet->phase().kind, Kind::password);
    EXPECT_EQ(sheet->phase().path, "/tmp/sealed.tulvo");
    EXPECT_TRUE(sheet->passwordField()->text().isEmpty());
    EXPECT_EQ(sheet->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(sheet->showsWrongPassword());
    EXPECT_FALSE(sheet->wrongPasswordLabel()->isVisible());
    EXPECT_FALSE(sheet->decryptButton()->isEnabled());
    EXPECT_TRUE(sheet->decryptButton()->isDefault());

    // Return in the empty field does nothing.
    QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_EQ(sheet->phase().kind, Kind::password);

    QTest::keyClicks(sheet->passwordField(), QStringLiteral("wrong"));
    EXPECT_TRUE(sheet->decryptButton()->isEnabled());
    QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
    ASSERT_EQ(fake.runs.size(), 1u);
    EXPECT_EQ(fake.runs[0].password, "wrong");
    EXPECT_EQ(sheet->phase().kind, Kind::importing);

    for (const HistoryArchiveError error :
         {HistoryArchiveError::wrongPassword, HistoryArchiveError::passwordRequired}) {
        fake.runs.back().done(std::unexpected(error));
        EXPECT_EQ(sheet->phase().kind, Kind::password);
        EXPECT_EQ(sheet->phase().path, "/tmp/sealed.tulvo");
        EXPECT_TRUE(sheet->showsWrongPassword());
        EXPECT_TRUE(sheet->wrongPasswordLabel()->isVisible());
        EXPECT_EQ(sheet->passwordField()->text(), "wrong") << "what was typed stays";
        // The next try clears the warning while it runs.
        sheet->decryptButton()->click();
        EXPECT_FALSE(sheet->showsWrongPassword());
        EXPECT_EQ(sheet->phase().kind, Kind::importing);
    }
    ASSERT_EQ(fake.runs.size(), 3u);
    fake.runs.back().done(Summary{4, 0, 2});
    EXPECT_FALSE(sheet->showsWrongPassword());
    EXPECT_EQ(sheet->resultRows(),
              (Rows{{"Imported", "4"}, {"Already in the history", "0"}, {"Failed", "2"}}));
    EXPECT_TRUE(sheet->passwordField()->text().isEmpty()) << "the password is not kept after use";
}

TEST_F(HistoryImportSheetTest, AnArchiveThatCannotBeUsedEndsOnTheFailureScreen)
{
    for (const HistoryArchiveError error :
         {HistoryArchiveError::archiveUnavailable, HistoryArchiveError::missingManifest,
          HistoryArchiveError::malformedManifest, HistoryArchiveError::manifestTooLarge,
          HistoryArchiveError::manifestItemTooLarge, HistoryArchiveError::manifestTooDeep,
          HistoryArchiveError::tooManyItems}) {
        SCOPED_TRACE(static_cast<int>(error));
        fake = {};
        auto sheet = makeSheet();
        sheet->chooseButton()->click();
        fake.choose(QStringLiteral("/tmp/plain.tulvo"));
        ASSERT_EQ(fake.runs.size(), 1u);
        fake.runs[0].done(std::unexpected(error));
        EXPECT_EQ(sheet->phase().kind, Kind::failed);
        EXPECT_EQ(sheet->outcomeLabel()->text(), texts->string("historyImport.failed"));
        EXPECT_TRUE(sheet->resultRows().empty());
        EXPECT_TRUE(sheet->doneButton()->isVisible());
        // Escape closes the ended sheet.
        sheet->reject();
        EXPECT_FALSE(sheet->isVisible());
    }
}

// Every screen of the sheet drawn light and dark over the settings window: the corner shows the
// look's background. With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(HistoryImportSheetTest, EveryScreenIsDrawnInTheChosenAppearance)
{
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        const auto check = [&](QWidget& sheet, const QString& name) {
            grabInLook(sheet, dark, QStringLiteral("historyImport-") + name);
        };
        fake = {};
        HistoryImportSheet sheet(fake.deps(*texts), controller.window());
        sheet.show();
        check(sheet, "intro");
        sheet.chooseButton()->click();
        fake.choose(QStringLiteral("/tmp/sealed.tulvo"));
        sheet.passwordField()->setText(QStringLiteral("wrong"));
        check(sheet, "password");
        sheet.decryptButton()->click();
        check(sheet, "reading");
        fake.runs[0].done(std::unexpected(HistoryArchiveError::wrongPassword));
        check(sheet, "wrong-password");
        sheet.decryptButton()->click();
        fake.runs[1].progress(40, 160);
        check(sheet, "progress");
        fake.runs[1].done(Summary{150, 8, 2});
        check(sheet, "done");

        HistoryImportSheet failing(fake.deps(*texts), controller.window());
        failing.show();
        failing.chooseButton()->click();
        fake.choose(QStringLiteral("/tmp/plain.tulvo"));
        fake.runs[2].done(std::unexpected(HistoryArchiveError::malformedManifest));
        check(failing, "failed");
    }
}

// Both sheets over the real archive runs and histories.
class HistoryArchiveSheetsEndToEndTest : public testing::HistoryArchiveFixture {
protected:
    HistoryArchiveSheetsEndToEndTest() { testing::widgetApplication(); }

    ClipItem ingest(CapturedClip clip)
    {
        clock->advance(1);
        clip.capturedAt = clock->now();
        auto stored = source.store->ingest(clip);
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem();
    }

    // Everything an import must bring back of a clip.
    struct Kept {
        ClipKind kind;
        QString preview;
        TimePoint createdAt;
        std::vector<Representation> representations;
        bool operator==(const Kept&) const = default;
    };
    static std::vector<Kept> kept(testing::TestHistory& history)
    {
        std::vector<Kept> out;
        for (const ClipItem& clip : history.clips()) {
            auto representations = history.store->representations(clip.id);
            EXPECT_TRUE(representations.has_value());
            out.push_back({clip.kind, clip.preview, clip.createdAt,
                           representations.value_or(std::vector<Representation>{})});
        }
        return out;
    }

    // Imports the archive at archivePath() into the target through the import sheet; the
    // passwords are typed in turn while the sheet asks for one.
    HistoryImportSheet::Phase importThroughSheet(QStringList passwords = {})
    {
        ArchiveRunsOver runs(target.store, *texts);
        runs.answer = archivePath();
        HistoryImportSheetDeps deps{.texts = *texts,
                                    .chooseArchive = {},
                                    .runImport = {},
                                    .isSealed = &HistoryImporter::isEncryptedArchive};
        deps.useArchiveRuns(runs.runs);
        HistoryImportSheet sheet(std::move(deps));
        sheet.show();
        sheet.chooseButton()->click();
        runs.settle();
        while (sheet.phase().kind == HistoryImportSheet::Phase::Kind::password && !passwords.isEmpty()) {
            sheet.passwordField()->setText(passwords.takeFirst());
            sheet.decryptButton()->click();
            runs.settle();
            passwordPrompts.push_back(sheet.showsWrongPassword());
        }
        rows = sheet.resultRows();
        expansionReloads = runs.requests.expansionReloads;
        return sheet.phase();
    }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    QTemporaryDir settingsFolder;
    UserDefaults defaults{settingsFolder.filePath(QStringLiteral("settings.json"))};
    SettingsStore settingsStore{defaults};
    SettingsService settings{settingsStore};
    // Confirms every owner check and counts them.
    struct ConfirmingOwner final : ExportOwnerAuthentication {
        void authenticateOwner(const QString&, std::function<void(OwnerCheck)> done) override
        {
            ++checks;
            done(OwnerCheck::confirmed);
        }
        int checks = 0;
    } owner;
    std::vector<bool> passwordPrompts; // after each typed password: whether the warning showed
    Rows rows;
    int expansionReloads = 0;
};

TEST_F(HistoryArchiveSheetsEndToEndTest, ASealedExportFromTheSheetImportsIntoAnEmptyHistoryWithTheSameClips)
{
    using testing::ClipBuilder;
    ingest(ClipBuilder::text(QStringLiteral("first words")));
    ingest(ClipBuilder::text(QStringLiteral("https://example.com/page")).kind(ClipKind::link));
    ingest(ClipBuilder::data(QStringLiteral("public.data"), QByteArray(40000, 'b')));
    ingest(ClipBuilder::text(QStringLiteral("second words")));

    {
        ArchiveRunsOver runs(source.store, *texts);
        runs.answer = archivePath();
        HistoryExportSheetDeps deps{.texts = *texts,
                                    .settings = settings,
                                    .owner = owner,
                                    .chooseDestination = {},
                                    .runExport = {},
                                    .cancelExport = {}};
        deps.useArchiveRuns(runs.runs);
        HistoryExportSheet sheet(std::move(deps));
        sheet.show();
        sheet.passwordField()->setText(QStringLiteral("correct horse"));
        sheet.confirmField()->setText(QStringLiteral("correct horse"));
        sheet.exportButton()->click();
        EXPECT_EQ(owner.checks, 1);
        ASSERT_EQ(runs.shown.size(), 1u);
        EXPECT_TRUE(runs.shown[0].first);
        EXPECT_EQ(runs.shown[0].second, "Tulvo-History.tulvo");
        runs.settle();
        EXPECT_EQ(sheet.phase(), (HistoryExportSheet::Phase{HistoryExportSheet::Phase::Kind::done, 0, 0, 4}));
        EXPECT_EQ(runs.toasts, std::vector<QString>{"Exported 4 clips"});
    }
    ASSERT_TRUE(HistoryImporter::isEncryptedArchive(archivePath())) << "the sheet wrote a plain archive";
    ASSERT_TRUE(target.clips().empty());

    const auto ended = importThroughSheet({QStringLiteral("wrong horse"), QStringLiteral("correct horse")});
    EXPECT_EQ(passwordPrompts, (std::vector<bool>{true, false}));
    EXPECT_EQ(ended.kind, HistoryImportSheet::Phase::Kind::done);
    EXPECT_EQ(ended.summary, (HistoryImporter::Summary{4, 0, 0}));
    EXPECT_EQ(rows, (Rows{{"Imported", "4"}, {"Already in the history", "0"}}));
    EXPECT_EQ(expansionReloads, 1);
    const auto imported = kept(target);
    EXPECT_EQ(imported.size(), 4u);
    EXPECT_EQ(imported, kept(source));

    // A second import of the same archive skips every clip.
    passwordPrompts.clear();
    EXPECT_EQ(importThroughSheet({QStringLiteral("correct horse")}).summary,
              (HistoryImporter::Summary{0, 4, 0}));
    EXPECT_EQ(kept(target), imported);
}

TEST_F(HistoryArchiveSheetsEndToEndTest, AnArchivePackedByTheZipToolImportsWithoutAPassword)
{
    const QByteArray large(20000, 'z');
    const QString ref = ArchiveEntryNames::payload(large);
    QTemporaryDir staging;
    ASSERT_TRUE(staging.isValid());
    ASSERT_TRUE(QDir(staging.path()).mkpath(QStringLiteral("attachments")));
    writeFile(staging.filePath(ref), large);
    writeFile(
        staging.filePath(QStringLiteral("manifest.json")),
        R"({"version":1,"exportedAt":1700000000,"items":[)"
        R"({"kind":"text","subkind":"none","preview":"typed by hand","contentHash":"anything","byteSize":13,)"
        R"("createdAt":1600000000,"lastUsedAt":1600000001,"isSnippet":false,)"
        R"("representations":[{"uti":"public.utf8-plain-text","inline":"dHlwZWQgYnkgaGFuZA=="}]},)"
        R"({"kind":"other","subkind":"none","preview":"blob","contentHash":"x","byteSize":20000,)"
        R"("createdAt":1600000002,"lastUsedAt":1600000003,"isSnippet":false,)"
        R"("representations":[{"uti":"public.data","ref":")" +
            ref.toUtf8() + R"("}]}]})");
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archivePath(),
                                      QStringLiteral("manifest.json"), QStringLiteral("attachments")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);

    const auto ended = importThroughSheet();
    EXPECT_TRUE(passwordPrompts.empty()) << "a plain archive asked for a password";
    EXPECT_EQ(ended.kind, HistoryImportSheet::Phase::Kind::done);
    EXPECT_EQ(ended.summary, (HistoryImporter::Summary{2, 0, 0}));
    const auto clips = kept(target);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].preview, "blob");
    EXPECT_EQ(clips[0].representations,
              (std::vector<Representation>{{QStringLiteral("public.data"), large}}));
    EXPECT_EQ(clips[1].preview, "typed by hand");
    EXPECT_EQ(clips[1].createdAt, 1600000000.0);

    // A file that is no archive at all ends on the failure screen, the history untouched.
    writeFile(archivePath(), "not a zip file");
    EXPECT_EQ(importThroughSheet().kind, HistoryImportSheet::Phase::Kind::failed);
    EXPECT_EQ(kept(target), clips);
}

} // namespace tulvo
