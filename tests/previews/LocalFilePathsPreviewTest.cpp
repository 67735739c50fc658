#include "previews/LocalFilePathsPreview.h"

#include "FilePreviewFixture.h"
#include "previews/FileContentThumbnail.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace local_file_paths_preview_test {

using Button = FilePathRowsView::Button;

class LocalFilePathsPreviewTest : public testing::FilePreviewFixture {
protected:
    LocalFilePathsPreviewTest()
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(u"reports"_qs));
        QFile file(dir.filePath(u"reports/q3.pdf"_qs));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
        pdf = file.fileName();
        QFile other(dir.filePath(u"notes.txt"_qs));
        EXPECT_TRUE(other.open(QIODevice::WriteOnly));
        notes = other.fileName();
    }

    LocalFilePathsPreviewInput input(std::vector<QString> paths, LocalFilePathsStyle style)
    {
        LocalFilePathsPreviewInput in;
        in.paths = std::move(paths);
        in.style = style;
        in.onCopyPath = [this](const QString& path) { copied.push_back(path); };
        in.onNavigate = [this] { ++navigations; };
        return in;
    }

    static void hover(QWidget& widget, const QPointF& point) { QTest::mouseMove(&widget, point.toPoint()); }
    static void click(QWidget& widget, const QPointF& point)
    {
        QTest::mouseMove(&widget, point.toPoint());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, point.toPoint());
    }

    QTemporaryDir dir;
    QString pdf;
    QString notes;
    std::vector<QString> copied;
    int navigations = 0;
};

TEST_F(LocalFilePathsPreviewTest, LayoutByStyleAndNumberOfPaths)
{
    LocalFilePathsPreview view(services);
    view.resize(500, 400);

    view.update(input({pdf}, LocalFilePathsStyle::list));
    ASSERT_NE(view.thumbnail(), nullptr);
    EXPECT_EQ(view.thumbnail()->path(), pdf);
    EXPECT_EQ(view.scrollArea(), nullptr);
    EXPECT_EQ(view.rows()->rowCount(), 1);

    view.update(input({pdf, notes}, LocalFilePathsStyle::list));
    EXPECT_EQ(view.thumbnail(), nullptr);
    ASSERT_NE(view.scrollArea(), nullptr);
    EXPECT_EQ(view.rows()->rowCount(), 2);

    view.update(input({}, LocalFilePathsStyle::list));
    ASSERT_NE(view.scrollArea(), nullptr);
    EXPECT_EQ(view.rows()->rowCount(), 0);

    // One path inline: just its row, no thumbnail.
    view.update(input({pdf}, LocalFilePathsStyle::inlined));
    EXPECT_EQ(view.thumbnail(), nullptr);
    EXPECT_EQ(view.scrollArea(), nullptr);
    EXPECT_EQ(view.rows()->rowCount(), 1);
    view.update(input({}, LocalFilePathsStyle::inlined));
    EXPECT_EQ(view.rows()->rowCount(), 0);
}

TEST_F(LocalFilePathsPreviewTest, RowsShowTheirDescriptionOnceLoadedInTheListStyleOnly)
{
    FilePathRowsView rows(services);
    rows.resize(500, 200);
    rows.setRows({pdf, dir.filePath(u"gone.txt"_qs)}, LocalFilePathsStyle::list, QMargins(20, 8, 20, 8), 4);
    const double before = rows.rowRect(0).height();
    EXPECT_FALSE(rows.info(0));
    settle();
    ASSERT_TRUE(rows.info(0));
    ASSERT_TRUE(rows.info(0)->meta);
    EXPECT_TRUE(rows.info(0)->meta->contains(u"PDF"_qs));
    // The description line makes the row taller; a missing file has none.
    EXPECT_GT(rows.rowRect(0).height(), before);
    ASSERT_TRUE(rows.info(1));
    EXPECT_EQ(rows.info(1)->meta, std::nullopt);
    EXPECT_EQ(rows.rowRect(1).height(), before);

    FilePathRowsView compact(services);
    compact.resize(500, 100);
    compact.setRows({pdf}, LocalFilePathsStyle::inlined, QMargins(), 6);
    const double inlineHeight = compact.rowRect(0).height();
    settle();
    ASSERT_TRUE(compact.info(0));
    EXPECT_EQ(compact.rowRect(0).height(), inlineHeight);
}

TEST_F(LocalFilePathsPreviewTest, AnAnswerForAPathNoLongerShownIsDropped)
{
    FilePathRowsView rows(services);
    rows.resize(500, 200);
    rows.setRows({pdf}, LocalFilePathsStyle::list, QMargins(), 4);
    rows.setRows({notes}, LocalFilePathsStyle::list, QMargins(), 4);
    // The load for the first path finishes after the row changed.
    ASSERT_TRUE(executor->runNext());
    mainQueue->runPending();
    EXPECT_FALSE(rows.info(0));
    settle();
    ASSERT_TRUE(rows.info(0));
    ASSERT_TRUE(rows.info(0)->meta);
    EXPECT_TRUE(rows.info(0)->meta->contains(u"TXT"_qs));
}

TEST_F(LocalFilePathsPreviewTest, RowButtonsCopyRevealAndOpen)
{
    LocalFilePathsPreview view(services);
    view.resize(600, 300);
    view.update(input({pdf, notes}, LocalFilePathsStyle::list));
    view.show();
    settle();
    FilePathRowsView& rows = *view.rows();

    click(rows, rows.buttonRect(1, Button::copy).center());
    EXPECT_EQ(copied, std::vector<QString>{notes});
    EXPECT_EQ(navigations, 0);

    click(rows, rows.buttonRect(0, Button::reveal).center());
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0], std::vector<QUrl>{QUrl::fromLocalFile(pdf)});
    EXPECT_EQ(navigations, 1);

    click(rows, rows.buttonRect(0, Button::open).center());
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{QUrl::fromLocalFile(pdf)});
    EXPECT_EQ(navigations, 2);

    EXPECT_EQ(rows.helpAt(rows.buttonRect(0, Button::copy).center()), texts->text(u"file.copyPath"_qs));
    EXPECT_EQ(rows.helpAt(rows.buttonRect(0, Button::open).center()), texts->text(u"file.open"_qs));
    // The inline style has the copy button alone.
    view.update(input({pdf}, LocalFilePathsStyle::inlined));
    EXPECT_FALSE(view.rows()->buttonRect(0, Button::copy).isEmpty());
    EXPECT_TRUE(view.rows()->buttonRect(0, Button::reveal).isEmpty());
}

TEST_F(LocalFilePathsPreviewTest, TheBreadcrumbExpandsUnderThePointerIntoSegmentButtons)
{
    FilePathRowsView rows(services);
    rows.onNavigate = [this] { ++navigations; };
    rows.resize(700, 80);
    rows.setRows({pdf}, LocalFilePathsStyle::list, QMargins(), 4);
    rows.show();
    settle();
    EXPECT_FALSE(rows.isExpanded(0));
    hover(rows, rows.breadcrumbRect(0).topLeft() + QPointF(2, 2));
    ASSERT_TRUE(rows.isExpanded(0));
    // The buttons act at once; the track fades in over the collapsed line.
    rows.repaint();
    EXPECT_LT(rows.drawnExpansion(0), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.drawnExpansion(0) == 1.0; }, 5000));
    const std::vector<PathSegment> segments = FilePathBreadcrumb::segments(pdf);
    const int leaf = int(segments.size()) - 1;
    const int parent = leaf - 1;
    ASSERT_FALSE(rows.segmentRect(0, leaf).isEmpty());

    // The folder opens, the leaf is shown selected.
    click(rows, rows.segmentRect(0, parent).center());
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{QUrl::fromLocalFile(dir.filePath(u"reports"_qs))});
    EXPECT_EQ(navigations, 1);
    click(rows, rows.segmentRect(0, leaf).center());
    ASSERT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(workspace.shown[0], std::vector<QUrl>{QUrl::fromLocalFile(pdf)});
    EXPECT_EQ(navigations, 2);
    EXPECT_EQ(rows.helpAt(rows.segmentRect(0, parent).center()),
              texts->text(u"file.openPath"_qs, dir.filePath(u"reports"_qs)));

    // Leaving the breadcrumb collapses it.
    hover(rows, rows.buttonRect(0, Button::copy).center());
    EXPECT_FALSE(rows.isExpanded(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.drawnExpansion(0) == 0.0; }, 5000));
}

TEST_F(LocalFilePathsPreviewTest, WithoutOpenableFoldersOnlyTheLeafActs)
{
    FilePathRowsView rows(services);
    rows.onNavigate = [this] { ++navigations; };
    rows.canOpenAncestors = [] { return false; };
    rows.resize(700, 80);
    rows.setRows({pdf}, LocalFilePathsStyle::list, QMargins(), 4);
    rows.show();
    settle();
    hover(rows, rows.breadcrumbRect(0).topLeft() + QPointF(2, 2));
    const int leaf = int(FilePathBreadcrumb::segments(pdf).size()) - 1;
    const QRectF parent = rows.segmentRect(0, leaf - 1);
    click(rows, parent.center());
    EXPECT_TRUE(workspace.opened.empty());
    EXPECT_TRUE(workspace.shown.empty());
    EXPECT_EQ(navigations, 0);
    EXPECT_EQ(rows.helpAt(parent.center()), dir.filePath(u"reports"_qs));
    click(rows, rows.segmentRect(0, leaf).center());
    EXPECT_EQ(workspace.shown.size(), 1u);
    EXPECT_EQ(navigations, 1);
}

TEST_F(LocalFilePathsPreviewTest, ALongPathStaysOneRowHigh)
{
    const QString deep = dir.filePath(u"a/very/long/chain/of/folders/that/goes/on/and/on/report.pdf"_qs);
    FilePathRowsView rows(services);
    rows.resize(240, 80);
    rows.setRows({deep, pdf}, LocalFilePathsStyle::list, QMargins(), 4);
    EXPECT_EQ(rows.rowRect(0).height(), rows.rowRect(1).height());
    EXPECT_LE(rows.breadcrumbRect(0).right(), rows.buttonRect(0, Button::copy).left());
}

} // namespace local_file_paths_preview_test
} // namespace tulvo
