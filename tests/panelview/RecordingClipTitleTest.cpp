#include "capture/ClipboardCaptureSink.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "panelview/ClipListTitle.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"
#include "system/SecurityScopedFileAccess.h"

#include "fakes/FakePasteboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

// The titles the history's rows give the recordings the capture sink stored: the file's name, which
// says "Recording" itself, without the folders and without the word twice.
TEST(RecordingClipTitle, ARecordingIsTitledByItsFileNameOnce)
{
    widgetApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto clock = std::make_shared<ManualClock>(1798741205.0);
    QtMainQueue mainQueue{clock};
    ThreadPoolExecutor executor;
    auto pool = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
    ASSERT_TRUE(pool.has_value());
    ASSERT_TRUE(Migrations::migrate(**pool).has_value());
    auto store = std::make_shared<ClipStoreSQLite>(*pool, clock, folder.filePath(QStringLiteral("thumbs")));
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    ClipboardCaptureSink sink(store, pasteboard, ledger, std::make_shared<SecurityScopedFileAccess>(),
                              mainQueue, executor, clock);
    int delivered = 0;
    sink.onDelivered = [&delivered](const CaptureDelivery&) { ++delivered; };

    const struct {
        const char* file;
        QString title;
    } cases[] = {
        {"Tulvo Recording 2026-12-31 at 18.20.05.mp4",
         QStringLiteral("Tulvo Recording 2026-12-31 at 18.20.05.mp4")},
        {"Tulvo Recording 2026-12-31 at 18.20.05.gif",
         QStringLiteral("Tulvo Recording 2026-12-31 at 18.20.05.gif")},
        // A movie named otherwise is still said to be a recording.
        {"holiday.mp4", QStringLiteral("Recording holiday.mp4")},
    };
    const auto texts = shippedLocalization();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        const QString path = QDir(folder.path()).filePath(QString::fromUtf8(row.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not much of a movie");
        file.close();
        const int before = delivered;
        sink.deliver(QUrl::fromLocalFile(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > before; }, 20000));
        auto page = store->page(SearchQuery{}, std::nullopt, false, 1, std::nullopt);
        ASSERT_TRUE(page.has_value());
        ASSERT_FALSE(page->items.empty());
        EXPECT_EQ(ClipListTitle::title(page->items.front(), *texts).toStdString(), row.title.toStdString());
    }
}

} // namespace tulvo::testing
