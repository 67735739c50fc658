#include "SyncSettingsFixture.h"

#include "core/ByteCount.h"
#include "panel/PanelCategories.h"
#include "syncsettings/SyncDetailsSheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace tulvo {

namespace {

SyncStatusItem detailItem(std::int64_t id, ClipKind kind, const char* title = "clip")
{
    SyncStatusItem row;
    row.id = id;
    row.kind = kind;
    row.title = QString::fromLatin1(title);
    row.carriesAsset = kind == ClipKind::image || kind == ClipKind::fileURL;
    return row;
}

} // namespace

class SyncDetailsSheetTest : public SyncSettingsFixture {
protected:
    std::unique_ptr<SyncDetailsSheet> makeSheet()
    {
        auto sheet = std::make_unique<SyncDetailsSheet>(SyncDetailsSheetDeps{*texts, requests});
        sheet->show();
        return sheet;
    }
    QString kind(ClipKind k) const { return texts->string(PanelCategories::clipKindLabelKey(k)); }
    static QString dot() { return QString::fromUtf16(syncdetails::kSeparator); }
};

TEST_F(SyncDetailsSheetTest, TheSummaryCountsSyncedRecordsAndUploadedOriginals)
{
    EXPECT_EQ(syncdetails::summaryText({}, *texts),
              texts->text(QStringLiteral("sync.details.summary.synced"), 0, 0));
    SyncStatusItem note = detailItem(1, ClipKind::text);
    SyncStatusItem waiting = detailItem(2, ClipKind::text);
    waiting.record = SyncStatusItem::Record::pending;
    SyncStatusItem image = detailItem(3, ClipKind::image);
    image.assetUploaded = true;
    SyncStatusItem file = detailItem(4, ClipKind::fileURL);
    file.record = SyncStatusItem::Record::neverUploaded;
    EXPECT_EQ(syncdetails::summaryText({note, waiting}, *texts),
              texts->text(QStringLiteral("sync.details.summary.synced"), 1, 2));
    EXPECT_EQ(syncdetails::summaryText({note, waiting, image, file}, *texts),
              texts->text(QStringLiteral("sync.details.summary.synced"), 2, 4) + dot() +
                  texts->text(QStringLiteral("sync.details.summary.originals"), 1, 2));
}

TEST_F(SyncDetailsSheetTest, TheSubtitleNamesKindOriginAndAKnownSize)
{
    SyncStatusItem local = detailItem(1, ClipKind::image);
    local.byteSize = 2'000'000;
    SyncStatusItem named = detailItem(2, ClipKind::image);
    named.isLocalOrigin = false;
    named.originName = QStringLiteral("Laptop");
    SyncStatusItem unnamed = detailItem(3, ClipKind::fileURL);
    unnamed.isLocalOrigin = false;
    SyncStatusItem zero = detailItem(4, ClipKind::image);
    zero.byteSize = 0;
    struct Case {
        SyncStatusItem row;
        std::optional<std::int64_t> disk;
        QString expected;
    };
    const Case cases[] = {
        {local, std::nullopt,
         kind(ClipKind::image) + dot() + localized("sync.details.origin.local") + dot() +
             ByteCount::format(2'000'000)},
        {named, std::nullopt, kind(ClipKind::image) + dot() + QStringLiteral("Laptop")},
        {unnamed, 4096,
         kind(ClipKind::fileURL) + dot() + localized("sync.details.origin.remote") + dot() +
             ByteCount::format(4096)},
        // A size of zero is no size: the one on disk counts.
        {zero, 10,
         kind(ClipKind::image) + dot() + localized("sync.details.origin.local") + dot() +
             ByteCount::format(10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncdetails::subtitle(c.row, c.disk, *texts), c.expected) << c.expected.toStdString();
    EXPECT_EQ(syncdetails::title(detailItem(9, ClipKind::link, ""), *texts), kind(ClipKind::link));
}

TEST_F(SyncDetailsSheetTest, PercentagesRoundHalfAwayFromZero)
{
    const std::pair<double, const char*> cases[] = {{0.125, "13%"}, {0.004, "0%"},        {1.0, "100%"},
                                                    {0.5, "50%"},   {std::nan(""), "0%"}, {1.7, "100%"},
                                                    {-0.2, "0%"}};
    for (const auto& [progress, text] : cases)
        EXPECT_EQ(syncdetails::percentText(progress), QString::fromLatin1(text)) << progress;
}

TEST_F(SyncDetailsSheetTest, TheFirstLoadShowsTheIndicatorThenTheRowsOrTheEmptyText)
{
    auto sheet = makeSheet();
    EXPECT_TRUE(sheet->isLoading());
    EXPECT_EQ(sheet->shownContent(), 0);
    ASSERT_EQ(requests.loads.size(), 1u);
    EXPECT_EQ(requests.loads[0].kind, std::nullopt);
    requests.answerLoad({});
    EXPECT_EQ(sheet->shownContent(), 2);
    EXPECT_EQ(sheet->emptyLabel()->text(), localized("sync.details.empty"));
    EXPECT_EQ(sheet->summaryLabel()->text(),
              texts->text(QStringLiteral("sync.details.summary.synced"), 0, 0));
}

TEST_F(SyncDetailsSheetTest, ATokenChangeRefreshesInPlaceAndAFilterChangeClearsFirst)
{
    auto sheet = makeSheet();
    requests.answerLoad({detailItem(1, ClipKind::text, "one"), detailItem(2, ClipKind::image, "two")});
    ASSERT_EQ(sheet->rows().size(), 2u);
    QWidget* firstRow = sheet->rows()[0];

    requests.token = 1;
    requests.transfersChanged();
    ASSERT_EQ(requests.loads.size(), 2u);
    // Still shown while the new load runs.
    EXPECT_EQ(sheet->shownContent(), 1);
    EXPECT_EQ(sheet->rows().size(), 2u);
    requests.answerLoad({detailItem(1, ClipKind::text, "one"), detailItem(2, ClipKind::image, "two")});
    EXPECT_EQ(sheet->items().size(), 2u);

    Q_EMIT sheet->kindPicker()->activated(sheet->kindPicker()->findData(int(ClipKind::image)));
    EXPECT_EQ(sheet->kindFilter(), ClipKind::image);
    ASSERT_EQ(requests.loads.size(), 3u);
    EXPECT_EQ(requests.loads[2].kind, ClipKind::image);
    EXPECT_TRUE(sheet->items().empty());
    EXPECT_EQ(sheet->shownContent(), 0);
    requests.answerLoad({detailItem(2, ClipKind::image, "two")});
    EXPECT_EQ(sheet->shownContent(), 1);
    ASSERT_EQ(sheet->rows().size(), 1u);
    EXPECT_EQ(sheet->rowTitle(0), QStringLiteral("two"));
    (void)firstRow;
}

TEST_F(SyncDetailsSheetTest, OnlyTheNewestLoadIsShown)
{
    auto sheet = makeSheet();
    sheet->setKindFilter(ClipKind::text);
    sheet->setKindFilter(ClipKind::link);
    ASSERT_EQ(requests.loads.size(), 3u);
    // The newest answers first; the older answers that come later are dropped.
    requests.answerLatest({detailItem(5, ClipKind::link, "link")});
    requests.answerLoad({detailItem(1, ClipKind::text, "all")});
    requests.answerLoad({detailItem(2, ClipKind::text, "text")});
    ASSERT_EQ(sheet->items().size(), 1u);
    EXPECT_EQ(sheet->items()[0].id, 5);
}

TEST_F(SyncDetailsSheetTest, TheNoteOfTheCapShowsFromFiveThousandRows)
{
    auto sheet = makeSheet();
    std::vector<SyncStatusItem> many;
    for (int i = 0; i < 4999; ++i)
        many.push_back(detailItem(i + 1, ClipKind::text));
    requests.answerLoad(many);
    EXPECT_FALSE(sheet->truncatedLabel()->isVisible());
    many.push_back(detailItem(5000, ClipKind::text));
    requests.token = 1;
    requests.transfersChanged();
    requests.answerLoad(many);
    EXPECT_TRUE(sheet->truncatedLabel()->isVisible());
    EXPECT_EQ(sheet->truncatedLabel()->text(), texts->text(QStringLiteral("sync.details.truncated"), 5000));
    // Rows are built as they come into view.
    QCoreApplication::processEvents();
    EXPECT_GE(sheet->rows().size(), SyncDetailsSheet::kRowBatch);
    EXPECT_LT(sheet->rows().size(), 4 * SyncDetailsSheet::kRowBatch);
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const std::size_t before = sheet->rows().size();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_GT(sheet->rows().size(), before);
    EXPECT_LT(sheet->rows().size(), many.size());
}

TEST_F(SyncDetailsSheetTest, RowsOfferUploadOrDownloadAndATransferShowsItsProgressInstead)
{
    SyncStatusItem uploading = detailItem(1, ClipKind::image, "up"); // local, not uploaded
    SyncStatusItem downloadable = detailItem(2, ClipKind::image, "down");
    downloadable.assetUploaded = true;
    downloadable.hasLocalContent = false;
    SyncStatusItem synced = detailItem(3, ClipKind::text, "done");
    auto sheet = makeSheet();
    requests.answerLoad({uploading, downloadable, synced});
    ASSERT_NE(sheet->rowAction(0), nullptr);
    ASSERT_NE(sheet->rowAction(1), nullptr);
    EXPECT_EQ(sheet->rowAction(2), nullptr);
    EXPECT_EQ(sheet->rowAction(0)->toolTip(), localized("sync.details.upload.help"));
    EXPECT_EQ(sheet->rowAction(1)->toolTip(), localized("sync.details.download.help"));
    sheet->rowAction(0)->click();
    sheet->rowAction(1)->click();
    EXPECT_EQ(requests.uploads, std::vector<std::int64_t>{1});
    EXPECT_EQ(requests.downloads, std::vector<std::int64_t>{2});

    requests.progress[1] = 0.125;
    requests.labels[1] = QStringLiteral("Uploading 13%");
    requests.transfersChanged();
    EXPECT_EQ(sheet->rowAction(0), nullptr);
    EXPECT_EQ(sheet->rowProgressText(0), QStringLiteral("13%"));
    EXPECT_TRUE(sheet->rowProgressText(1).isEmpty());
}

TEST_F(SyncDetailsSheetTest, AFileWithoutASizeGetsTheOneOnDiskOnceTheLookUpAnswers)
{
    SyncStatusItem file = detailItem(7, ClipKind::fileURL, "report.pdf");
    SyncStatusItem sized = detailItem(8, ClipKind::fileURL, "sized.pdf");
    sized.byteSize = 300;
    SyncStatusItem elsewhere = detailItem(9, ClipKind::fileURL, "remote.pdf");
    elsewhere.hasLocalContent = false;
    auto sheet = makeSheet();
    requests.answerLoad({file, sized, elsewhere});
    EXPECT_EQ(requests.sizeLookups, std::vector<std::int64_t>{7});
    EXPECT_EQ(sheet->rowSubtitle(0),
              kind(ClipKind::fileURL) + dot() + localized("sync.details.origin.local"));
    ASSERT_EQ(requests.pendingSizes.size(), 1u);
    requests.pendingSizes[0].second(123'456);
    EXPECT_EQ(sheet->rowSubtitle(0), kind(ClipKind::fileURL) + dot() +
                                         localized("sync.details.origin.local") + dot() +
                                         ByteCount::format(123'456));
}

TEST_F(SyncDetailsSheetTest, AnswersAfterTheSheetIsGoneAreDropped)
{
    auto sheet = makeSheet();
    sheet.reset();
    EXPECT_EQ(requests.observerCount(), 0u);
    // Reaching here without a fault (the sanitizer watches) is the point.
    EXPECT_TRUE(requests.answerLoad({detailItem(1, ClipKind::text)}));
}

} // namespace tulvo
