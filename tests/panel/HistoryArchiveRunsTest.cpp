// The history archive's dialogs and runs from the panel: the dialogs answer through a fake that the
// test answers by hand; the runs export from and import into the real history (SQLite in a
// temporary folder); the panel window is a real (offscreen) window whose level is watched.

#include "ContentFixture.h"
#include "PanelFeatureFixture.h"
#include "SQLiteHistory.h"

#include <QFileInfo>
#include <QWindow>

#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <utility>

namespace tulvo::panel_testing {

namespace archive_runs_test {

class AnsweringDialogs final : public PanelFileDialogs {
public:
    struct Shown {
        bool save = false;
        FileDialogRequest request;
    };

    void save(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        shown.push_back({true, request});
        pending = std::move(done);
    }
    void open(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        shown.push_back({false, request});
        pending = std::move(done);
    }
    void answer(std::optional<QString> path) { std::exchange(pending, {})(std::move(path)); }

    std::vector<Shown> shown;
    std::function<void(std::optional<QString>)> pending;
};

constexpr auto kPanelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

} // namespace archive_runs_test

using archive_runs_test::AnsweringDialogs;
using archive_runs_test::kPanelFlags;

class HistoryArchiveRunsTest : public PanelFeatureFixture {
protected:
    using ImportResult = std::expected<HistoryImporter::Summary, HistoryArchiveError>;

    void SetUp() override
    {
        content_testing::ensureGuiApplication();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(history.open(clock, executor));
        for (int n = 1; n <= 3; ++n) {
            clock->setNow(clock->now() + 1);
            const QString text = QStringLiteral("text %1").arg(n);
            ASSERT_TRUE(history.store->ingest(SQLiteHistory::copied(ClipKind::text, text, 5, clock->now())));
        }
        adjustServices = [this, base = adjustServices](PanelServices& services) {
            base(services);
            services.store = history.store;
            services.fileDialogs = dialogs;
        };
        makeModel();
        window = std::make_unique<QWindow>();
        window->setFlags(kPanelFlags);
        requests.parentWindow = window.get();
    }

    void TearDown() override
    {
        model.reset();
        history.close();
    }

    HistoryArchiveRuns& runs() { return model->archiveRuns(); }
    std::vector<QString> liveTexts()
    {
        std::vector<QString> texts;
        const auto page = history.store->page({}, std::nullopt, false, 100, std::nullopt);
        EXPECT_TRUE(page.has_value());
        for (const ClipItem& clip : page ? page->items : std::vector<ClipItem>{})
            texts.push_back(clip.preview);
        return texts;
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    bool floats() const { return window->flags().testFlag(Qt::WindowStaysOnTopHint); }

    std::optional<std::int64_t> exportTo(const QString& destination, const QString& password = {})
    {
        std::optional<std::optional<std::int64_t>> answer;
        runs().runHistoryExport(
            HistoryExportFilter::all(), destination, password,
            [this](std::int64_t done, std::int64_t total) {
                progress.push_back({done, total, floats()});
            },
            [&](std::optional<std::int64_t> count) { answer = count; });
        settle();
        EXPECT_TRUE(answer.has_value()) << "the export never finished";
        return answer.value_or(std::nullopt);
    }
    ImportResult importFrom(const QString& source, const std::optional<QString>& password = {})
    {
        std::optional<ImportResult> answer;
        runs().runHistoryImport(
            source, password,
            [this](std::int64_t done, std::int64_t total) {
                progress.push_back({done, total, floats()});
            },
            [&](ImportResult result) { answer = result; });
        settle();
        EXPECT_TRUE(answer.has_value()) << "the import never finished";
        return answer.value_or(std::unexpected(HistoryArchiveError::missingManifest));
    }

    struct Report {
        std::int64_t done;
        std::int64_t total;
        bool panelFloated;
    };

    SQLiteHistory history;
    std::shared_ptr<AnsweringDialogs> dialogs = std::make_shared<AnsweringDialogs>();
    QTemporaryDir folder;
    std::unique_ptr<QWindow> window; // made once the application exists
    std::vector<Report> progress;
};

TEST_F(HistoryArchiveRunsTest, TheDialogsOfferTheArchiveAndKeepThePanelOpenWhileTheyAreUp)
{
    std::vector<std::optional<QString>> chosen;
    const auto collect = [&](std::optional<QString> path) { chosen.push_back(std::move(path)); };

    runs().presentHistoryExportSavePanel(collect);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown[0].save);
    EXPECT_EQ(dialogs->shown[0].request.suggestedName, "Tulvo-History.tulvo");
    ASSERT_EQ(dialogs->shown[0].request.nameFilters.size(), 1);
    EXPECT_TRUE(dialogs->shown[0].request.nameFilters[0].endsWith("(*.tulvo)"));
    EXPECT_TRUE(model->savePanelOpen());
    EXPECT_TRUE(chosen.empty());
    dialogs->answer(path("out.tulvo"));
    EXPECT_FALSE(model->savePanelOpen());

    runs().presentHistoryImportOpenPanel(collect);
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_FALSE(dialogs->shown[1].save);
    EXPECT_FALSE(dialogs->shown[1].request.chooseFolder);
    EXPECT_TRUE(dialogs->shown[1].request.nameFilters[0].endsWith("(*.tulvo)"));
    EXPECT_TRUE(model->savePanelOpen());
    dialogs->answer(std::nullopt);
    EXPECT_FALSE(model->savePanelOpen());

    EXPECT_EQ(chosen, (std::vector<std::optional<QString>>{path("out.tulvo"), std::nullopt}));
    EXPECT_TRUE(toasts.empty());
}

TEST(HistoryArchiveRunsWithoutDialogsTest, ADialogThatCannotBeShownEndsAsCancelled)
{
    FakePanelRequests requests;
    const PanelRequests answering = requests.requests();
    HistoryArchiveRunsServices services;
    HistoryArchiveRuns runs(answering, std::move(services));
    std::optional<std::optional<QString>> chosen;
    runs.presentHistoryImportOpenPanel([&](std::optional<QString> path) { chosen = path; });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
}

TEST_F(HistoryArchiveRunsTest, AnExportLowersTheShownPanelWhileItRunsAndTheArchiveImportsBack)
{
    window->show();
    ASSERT_TRUE(window->isVisible());

    EXPECT_EQ(exportTo(path("history.tulvo")), 3);
    EXPECT_TRUE(QFileInfo::exists(path("history.tulvo")));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.exportedHistory|3"});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().done, 3);
    EXPECT_EQ(progress.back().total, 3);
    for (const Report& report : progress)
        EXPECT_FALSE(report.panelFloated) << "the panel floated during the run";
    EXPECT_EQ(window->flags(), kPanelFlags);
    EXPECT_TRUE(window->isVisible());

    // Into an emptied history: the three clips come back.
    ASSERT_TRUE(history.store->clearAll(false));
    ASSERT_TRUE(liveTexts().empty());
    progress.clear();
    const ImportResult imported = importFrom(path("history.tulvo"));
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(*imported, (HistoryImporter::Summary{3, 0, 0}));
    EXPECT_EQ(liveTexts(), (std::vector<QString>{"text 3", "text 2", "text 1"}));
    EXPECT_EQ(requests.expansionReloads, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(progress.back().panelFloated);
    EXPECT_EQ(window->flags(), kPanelFlags);
    EXPECT_EQ(toasts.size(), 1u) << "an import shows no toast";
}

TEST_F(HistoryArchiveRunsTest, AFailedExportSaysSoAndPutsThePanelBack)
{
    window->show();
    EXPECT_EQ(exportTo(path("missing/folder/history.tulvo")), std::nullopt);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.historyExportFailed"});
    EXPECT_EQ(window->flags(), kPanelFlags);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(HistoryArchiveRunsTest, AHiddenPanelStaysHiddenAndNoPanelIsNoObstacle)
{
    ASSERT_FALSE(window->isVisible());
    EXPECT_EQ(exportTo(path("hidden.tulvo")), 3);
    EXPECT_EQ(window->flags(), kPanelFlags);
    EXPECT_FALSE(window->isVisible());

    requests.parentWindow = nullptr;
    EXPECT_EQ(exportTo(path("nowindow.tulvo")), 3);
    EXPECT_TRUE(importFrom(path("nowindow.tulvo")).has_value());
    EXPECT_EQ(requests.expansionReloads, 1);
}

TEST_F(HistoryArchiveRunsTest, ASealedArchiveAsksForItsPasswordAndFailedImportsReloadNothing)
{
    ASSERT_EQ(exportTo(path("sealed.tulvo"), QStringLiteral("secret")), 3);
    EXPECT_TRUE(HistoryImporter::isEncryptedArchive(path("sealed.tulvo")));

    struct Case {
        QString source;
        std::optional<QString> password;
        HistoryArchiveError expected;
    };
    const std::vector<Case> cases = {
        {path("sealed.tulvo"), std::nullopt, HistoryArchiveError::passwordRequired},
        {path("sealed.tulvo"), QStringLiteral("wrong"), HistoryArchiveError::wrongPassword},
        {path("nothing-here.tulvo"), std::nullopt, HistoryArchiveError::archiveUnavailable},
    };
    for (const Case& c : cases) {
        const ImportResult result = importFrom(c.source, c.password);
        ASSERT_FALSE(result.has_value()) << c.source.toStdString();
        EXPECT_EQ(result.error(), c.expected) << c.source.toStdString();
    }
    EXPECT_EQ(requests.expansionReloads, 0);
    EXPECT_EQ(window->flags(), kPanelFlags);

    const ImportResult opened = importFrom(path("sealed.tulvo"), QStringLiteral("secret"));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(requests.expansionReloads, 1);
}

TEST_F(HistoryArchiveRunsTest, StoppedRunsEndWithoutAFailureToastAndAnImportAsUnavailable)
{
    ASSERT_EQ(exportTo(path("first.tulvo")), 3);
    toasts.clear();
    executor->setRunsAtOnce(false);

    std::optional<std::optional<std::int64_t>> exported;
    runs().runHistoryExport(HistoryExportFilter::all(), path("second.tulvo"), {}, {},
                            [&](std::optional<std::int64_t> count) { exported = count; });
    std::optional<ImportResult> imported;
    runs().runHistoryImport(path("first.tulvo"), std::nullopt, {},
                            [&](ImportResult result) { imported = result; });
    EXPECT_FALSE(floats());
    runs().cancelRuns();
    settle();

    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(*exported, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path("second.tulvo")));
    ASSERT_TRUE(imported.has_value());
    ASSERT_FALSE(imported->has_value());
    // Not an archive error: the import sheet gets the general one.
    EXPECT_EQ(imported->error(), HistoryArchiveError::archiveUnavailable);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(requests.expansionReloads, 0);
    EXPECT_EQ(window->flags(), kPanelFlags);
}

} // namespace tulvo::panel_testing
