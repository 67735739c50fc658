#pragma once

// Two real histories (a source to export from, a target to import into), each a migrated database
// with an attachment store and a thumbnail folder in a temporary folder of its own; an output folder
// for archives; and a private runtime folder ($XDG_RUNTIME_DIR) in which the archive's private
// temporaries are made, so a test can see that none is left behind.

#include "core/ClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/TestFiles.h"
#include "portability/HistoryExporter.h"
#include "portability/HistoryImporter.h"
#include "portability/ZipArchiveReader.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/StoreFixture.h"
#include "storage/TulvoDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tulvo::testing {

struct TestHistory {
    QTemporaryDir folder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<AttachmentStore> attachments;
    std::shared_ptr<ClipStoreSQLite> store;

    QString attachmentsPath() const { return folder.filePath(QStringLiteral("attachments")); }

    explicit TestHistory(const std::shared_ptr<const Clock>& clock)
    {
        EXPECT_TRUE(folder.isValid());
        auto opened = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
        EXPECT_TRUE(opened.has_value());
        pool = *opened;
        EXPECT_TRUE(Migrations::migrate(*pool).has_value());
        auto attachmentStore = AttachmentStore::open(attachmentsPath());
        EXPECT_TRUE(attachmentStore.has_value());
        attachments = *attachmentStore;
        store = std::make_shared<ClipStoreSQLite>(pool, clock, folder.filePath(QStringLiteral("thumbs")),
                                                  attachments);
    }

    // Every live clip, most recently used first.
    std::vector<ClipItem> clips() const
    {
        auto page = store->page(SearchQuery::empty(), std::nullopt, false, 10000, std::nullopt);
        EXPECT_TRUE(page.has_value());
        return page ? page->items : std::vector<ClipItem>();
    }
};

class HistoryArchiveFixture : public ::testing::Test {
protected:
    static constexpr TimePoint kNow = 1'700'000'000.0;

    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(output.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void TearDown() override
    {
        if (hadRuntime) {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }

    QString archivePath() const { return output.filePath(QStringLiteral("History.tulvo")); }

    // No private folder is left in the runtime folder, and the output folder holds only `expected`.
    void expectNoTemporaries(const QStringList& expected = {}) const
    {
        EXPECT_EQ(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  expected);
    }

    std::expected<HistoryExporter::Summary, HistoryArchiveFailure>
    exportSource(const std::optional<QString>& password = std::nullopt,
                 const HistoryExporter::Progress& progress = {}, std::stop_token stop = {})
    {
        return HistoryExporter(source.store, 2)
            .exportTo(archivePath(), HistoryExportFilter::all(), password, progress, stop);
    }

    std::expected<HistoryImporter::Summary, HistoryArchiveFailure>
    importInto(TestHistory& history, const std::optional<QString>& password = std::nullopt,
               const HistoryImporter::Progress& progress = {}, std::stop_token stop = {},
               HistoryImportLimits limits = {})
    {
        return HistoryImporter(history.store, limits).importFrom(archivePath(), password, progress, stop);
    }

    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir runtime;
    QTemporaryDir output;
    QByteArray savedRuntime;
    bool hadRuntime = false;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);
    TestHistory source{clock};
    TestHistory target{clock};
};

} // namespace tulvo::testing
