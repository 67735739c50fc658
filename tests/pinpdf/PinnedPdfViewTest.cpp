#include "pinpdf/PinnedPdfView.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PdfFixtures.h"
#include "fakes/WidgetTestApplication.h"
#include "pinpdf/PinnedPdfPageCache.h"
#include "pinpdf/PinnedPdfPageLayout.h"
#include "pinpdf/PinnedPdfStickerMetrics.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo {

namespace pdf_view_test {

using testing::PdfFixturePage;

// Ten pages of 100 x 100 points, page i in its own shade of red.
QColor shade(int page)
{
    return QColor(40 + 20 * page, 30, 60);
}

std::vector<PdfFixturePage> tenPages()
{
    std::vector<PdfFixturePage> pages;
    for (int page = 0; page < 10; ++page)
        pages.push_back({QSizeF(100, 100), shade(page)});
    return pages;
}

} // namespace pdf_view_test

using pdf_view_test::shade;

TEST(PinnedPdfPageLayoutTest, widestPageFillsTheWidthOthersAreCentredAndUnreadableSizesBorrowTheirNeighbour)
{
    const PinnedPdfPageLayout layout =
        PinnedPdfPageLayout::make({QSizeF(200, 100), QSizeF(100, 100), QSizeF(), QSizeF(200, 300)}, 400);
    EXPECT_DOUBLE_EQ(layout.scale, 2);
    ASSERT_EQ(layout.pages.size(), 4U);
    EXPECT_EQ(layout.pages[0], QRectF(0, 0, 400, 200));
    EXPECT_EQ(layout.pages[1], QRectF(100, 208, 200, 200));
    // Unreadable: as large as the page before it.
    EXPECT_EQ(layout.pages[2], QRectF(100, 416, 200, 200));
    EXPECT_EQ(layout.pages[3], QRectF(0, 624, 400, 600));
    EXPECT_DOUBLE_EQ(layout.contentHeight, 1224);

    // A band that ends exactly where a page starts does not meet it; one that starts on a page's end
    // does not either.
    EXPECT_EQ(layout.pagesMeeting(0, 208), (std::vector<int>{0}));
    EXPECT_EQ(layout.pagesMeeting(0, 209), (std::vector<int>{0, 1}));
    EXPECT_EQ(layout.pagesMeeting(0, 200), (std::vector<int>{0}));
    EXPECT_EQ(layout.pagesMeeting(200, 208), (std::vector<int>{}));
    EXPECT_EQ(layout.pagesMeeting(-500, 0), (std::vector<int>{}));
    EXPECT_EQ(layout.pagesMeeting(1000, 5000), (std::vector<int>{3}));

    EXPECT_TRUE(PinnedPdfPageLayout::make({QSizeF(), QSizeF()}, 400).pages.empty());
    EXPECT_TRUE(PinnedPdfPageLayout::make({QSizeF(100, 100)}, 0).pages.empty());
}

TEST(PinnedPdfPageCacheTest, keepsOnlyWantedPagesAndThrowsAwayLateOrStaleDrawings)
{
    PinnedPdfPageCache cache;
    EXPECT_EQ(cache.want({0, 1}, 200), (PinnedPdfPageCache::Changes{{0, 1}, {}}));
    // Asking again draws nothing twice.
    EXPECT_EQ(cache.want({0, 1}, 200), (PinnedPdfPageCache::Changes{{}, {}}));
    QImage drawn(200, 200, QImage::Format_RGB32);
    EXPECT_TRUE(cache.deliver(0, 200, drawn));
    // Page 1 is still being drawn when the view moves on: it may be called off, page 0 is dropped.
    EXPECT_EQ(cache.want({5}, 200), (PinnedPdfPageCache::Changes{{5}, {1}}));
    EXPECT_TRUE(cache.keptPages().empty());
    EXPECT_FALSE(cache.deliver(1, 200, drawn)) << "a page no longer wanted was kept";
    EXPECT_TRUE(cache.deliver(5, 200, drawn));
    EXPECT_EQ(cache.keptPages(), std::vector<int>{5});

    // A new width: the page is drawn again; its older image stands in until then, and a drawing at
    // the old width that arrives late is thrown away.
    EXPECT_EQ(cache.want({5}, 400), (PinnedPdfPageCache::Changes{{5}, {}}));
    ASSERT_NE(cache.image(5), nullptr);
    EXPECT_EQ(cache.image(5)->width(), 200);
    EXPECT_FALSE(cache.deliver(5, 200, drawn));
    EXPECT_TRUE(cache.deliver(5, 400, QImage(400, 400, QImage::Format_RGB32)));
    EXPECT_EQ(cache.image(5)->width(), 400);
    EXPECT_EQ(cache.keptBytes(), 400 * 400 * 4);

    // A page that cannot be drawn says so, and is not asked for again at that width, only at another.
    EXPECT_EQ(cache.want({6}, 400), (PinnedPdfPageCache::Changes{{6}, {}}));
    EXPECT_TRUE(cache.deliver(6, 400, QImage()));
    EXPECT_TRUE(cache.failed(6));
    EXPECT_EQ(cache.want({6}, 400), (PinnedPdfPageCache::Changes{{}, {}}));
    EXPECT_EQ(cache.want({6}, 300), (PinnedPdfPageCache::Changes{{6}, {}}));
    EXPECT_FALSE(cache.failed(6));
}

TEST(PinnedPdfStickerMetricsTest, halfTheScreenWideAsTallAsTheFirstPageAsks)
{
    const QRectF visible(0, 25, 1440, 875);
    // 0.5 x 1440 = 720, at most 640; a landscape page: 640 x 320.
    EXPECT_EQ(PinnedPdfStickerMetrics::initialSize(QSizeF(100, 50), visible), QSizeF(640, 320));
    // A tall page stops at 85 % of the visible height.
    EXPECT_EQ(PinnedPdfStickerMetrics::initialSize(QSizeF(100, 400), visible), QSizeF(640, 0.85 * 875));
    // Unreadable: 1.3 as tall as wide.
    EXPECT_EQ(PinnedPdfStickerMetrics::initialSize(std::nullopt, QRectF(0, 0, 800, 1000)), QSizeF(400, 520));
    EXPECT_EQ(PinnedPdfStickerMetrics::initialSize(QSizeF(0, 50), QRectF(0, 0, 800, 1000)), QSizeF(400, 520));
}

class PinnedPdfViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        ASSERT_TRUE(folder.isValid());
    }

    std::unique_ptr<PinnedPdfView> makeView(const QString& path, QSize size)
    {
        auto view = std::make_unique<PinnedPdfView>(path, PinnedPdfViewServices{executor, queue, texts});
        view->resize(size);
        view->show();
        return view;
    }

    // Runs the background work and the hops back until nothing is left.
    void settle()
    {
        for (int round = 0; round < 100; ++round) {
            bool ran = false;
            while (executor.runNext())
                ran = true;
            queue->runPending();
            if (!ran) return;
        }
    }

    QTemporaryDir folder;
    ManualExecutor executor;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    KeyLocalizer texts;
};

struct ScrollCase {
    const char* name;
    int scroll;
    std::vector<int> kept;
};

// A 200 x 200 view over ten pages of 100 x 100 points: each page 200 high, 8 between two, so page i
// starts at 208 i. Pages meeting the visible part and one view height above and below are kept.
const ScrollCase kScrollCases[] = {
    {"top", 0, {0, 1}},
    // Visible 416...616, kept band 216...816: pages 2 and 3, and 1 (208...408) reaches into it.
    {"thirdPage", 416, {1, 2, 3}},
    {"middle", 1040, {4, 5, 6}},
    // The last position: 1872 high less the view's 200.
    {"bottom", 1672, {7, 8, 9}},
};

class PinnedPdfViewScrollTest : public PinnedPdfViewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(PinnedPdfViewScrollTest, drawsAndKeepsOnlyThePagesNearTheVisiblePart)
{
    const ScrollCase& c = GetParam();
    const QString path = folder.filePath(QStringLiteral("ten.pdf"));
    ASSERT_TRUE(testing::writeColouredPdf(path, pdf_view_test::tenPages()));
    const auto view = makeView(path, QSize(200, 200));
    EXPECT_EQ(view->state(), PinnedPdfView::State::opening);
    settle();
    ASSERT_EQ(view->state(), PinnedPdfView::State::shown);
    EXPECT_DOUBLE_EQ(view->layout().contentHeight, 10 * 200 + 9 * 8);
    EXPECT_EQ(view->cache().keptPages(), (std::vector<int>{0, 1}));

    // Far away first, so every page of the case is drawn anew, then to the case's place.
    view->verticalScrollBar()->setValue(c.scroll == 0 ? 1672 : 0);
    settle();
    view->verticalScrollBar()->setValue(c.scroll);
    settle();
    EXPECT_EQ(view->wantedPages(), c.kept);
    EXPECT_EQ(view->cache().keptPages(), c.kept);
    // The right page drawn for each place, at the view's width.
    for (const int page : c.kept) {
        const QImage* image = view->cache().image(page);
        ASSERT_NE(image, nullptr) << page;
        EXPECT_EQ(image->width(), 200) << page;
        EXPECT_EQ(QColor(image->pixel(100, 100)), shade(page)) << page;
    }
    // The bound: at most the pages of three view heights, and a page's neighbour when it straddles.
    EXPECT_LE(view->cache().keptBytes(), qsizetype(4 * 200 * 200 * 4));

    // The middle of the view shows the page under it.
    const QImage shown = view->viewport()->grab().toImage();
    const int middlePage = (c.scroll + 100) / 208;
    EXPECT_EQ(QColor(shown.pixel(100, 100)), shade(middlePage));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedPdfViewScrollTest, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedPdfViewTest, pagesAskedForBeforeTheViewMovedOnAreNotKeptAndAWiderViewDrawsAgain)
{
    const QString path = folder.filePath(QStringLiteral("ten.pdf"));
    ASSERT_TRUE(testing::writeColouredPdf(path, pdf_view_test::tenPages()));
    const auto view = makeView(path, QSize(200, 200));
    ASSERT_TRUE(executor.runNext());
    queue->runPending();
    ASSERT_EQ(view->state(), PinnedPdfView::State::shown);
    // Pages 0 and 1 are asked for; the view moves away before either is drawn.
    view->verticalScrollBar()->setValue(1672);
    settle();
    EXPECT_EQ(view->cache().keptPages(), (std::vector<int>{7, 8, 9}));

    // Twice as wide: the pages are drawn again at the new width, the place in the document kept.
    view->resize(400, 200);
    settle();
    EXPECT_GT(view->verticalScrollBar()->value(), 1672);
    for (const int page : view->cache().keptPages())
        EXPECT_EQ(view->cache().image(page)->width(), 400) << page;
}

struct BrokenCase {
    const char* name;
    // Writes the file at the path; none: there is no file.
    bool (*write)(const QString& path);
    PinnedPdfView::State state;
    const char* key;
};

bool writeText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a PDF at all\n") > 0;
}

bool writeTruncated(const QString& path)
{
    if (!testing::writeColouredPdf(path, pdf_view_test::tenPages())) return false;
    QFile file(path);
    return file.resize(40);
}

const BrokenCase kBrokenCases[] = {
    {"missing", nullptr, PinnedPdfView::State::unreadable, PinnedPdfView::unreadableKey},
    {"notAPdf", &writeText, PinnedPdfView::State::notShowable, PinnedPdfView::notShowableKey},
    {"truncated", &writeTruncated, PinnedPdfView::State::notShowable, PinnedPdfView::notShowableKey},
    {"locked", &testing::writeLockedPdf, PinnedPdfView::State::notShowable, PinnedPdfView::notShowableKey},
};

class PinnedPdfViewBrokenTest : public PinnedPdfViewTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(PinnedPdfViewBrokenTest, showsAMessageInsteadOfPages)
{
    const BrokenCase& c = GetParam();
    const QString path = folder.filePath(QStringLiteral("file.pdf"));
    if (c.write) {
        ASSERT_TRUE(c.write(path));
    }
    const auto view = makeView(path, QSize(240, 200));
    EXPECT_TRUE(view->message().isEmpty()) << "a message before the file was read";
    settle();
    EXPECT_EQ(view->state(), c.state);
    EXPECT_EQ(view->message(), QString::fromLatin1(c.key));
    EXPECT_TRUE(view->layout().pages.empty());
    EXPECT_TRUE(view->cache().keptPages().empty());
    // The message is on screen: the view is no longer clear in its middle.
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_NE(qAlpha(shown.pixel(120, 100)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedPdfViewBrokenTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace tulvo
