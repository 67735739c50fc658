// The cleanup sheet's hover preview: where its window goes, when it appears, stays and goes (on the
// hand-driven clock), that it never takes focus or clicks, and what it shows for each kind of clip
// read through the panel's services over the in-memory history.

#include "HistoryCleanupFixture.h"

#include "core/UTI.h"
#include "panel/ClipText.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>

namespace tulvo::cleanup_testing {

namespace {

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

std::vector<Representation> fileURLs(const std::vector<QString>& paths)
{
    std::vector<Representation> reps;
    for (const QString& path : paths)
        reps.push_back({UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()});
    return reps;
}

} // namespace

TEST(CleanupPreviewPlacementTest, ThePreviewStandsBesideTheSheetInsideTheScreen)
{
    using namespace CleanupPreviewPlacement;
    const Screen screen{QRect(0, 0, 1600, 1000), QRect(0, 30, 1600, 970)};
    const Screen second{QRect(1600, 0, 1280, 1024), QRect(1600, 0, 1280, 1024)};
    const QRect sheet(400, 200, 460, 540);
    const QRect tallSheet(400, 0, 460, 1000);
    const QRect settingsWindow(200, 100, 1000, 800);
    const QRect rightSheet(1200, 200, 380, 540);
    struct Case {
        const char* name;
        QRect anchor;
        std::vector<QRect> windows;
        std::vector<Screen> screens;
        std::optional<Screen> primary;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {"right of the sheet, centred on the row",
         QRect(410, 400, 440, 40),
         {sheet},
         {screen},
         screen,
         QPoint(860 + kGap, 420 - kHeight / 2)},
        {"the narrowest window holding the row",
         QRect(410, 400, 440, 40),
         {settingsWindow, sheet},
         {screen},
         screen,
         QPoint(872, 240)},
        {"no window holds the row: beside the row",
         QRect(410, 400, 440, 40),
         {},
         {screen},
         screen,
         QPoint(850 + kGap, 240)},
        {"no room on the right: left of the sheet",
         QRect(1210, 400, 360, 40),
         {rightSheet},
         {screen},
         screen,
         QPoint(1200 - kGap - kWidth, 240)},
        {"near the top: pushed down below the panel",
         QRect(410, 40, 440, 40),
         {tallSheet},
         {screen},
         screen,
         QPoint(872, 30 + kScreenMargin)},
        {"near the bottom: pushed up",
         QRect(410, 960, 440, 40),
         {tallSheet},
         {screen},
         screen,
         QPoint(872, 1000 - kHeight - kScreenMargin)},
        {"on the second screen, by that screen's edges",
         QRect(2400, 10, 400, 40),
         {},
         {screen, second},
         screen,
         QPoint(2400 - kGap - kWidth, kScreenMargin)},
        {"off every screen: inside the primary one",
         QRect(3000, 400, 400, 40),
         {},
         {screen},
         screen,
         QPoint(1600 - kWidth - kScreenMargin, 240)},
        {"no screen at all: as proposed", QRect(3000, 400, 400, 40), {}, {}, std::nullopt, QPoint(3412, 240)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(origin(c.anchor, c.windows, c.screens, c.primary), c.expected) << c.name;
}

class CleanupPreviewControllerTest : public HistoryCleanupFixture {
protected:
    void SetUp() override
    {
        first = addClip(1, ClipKind::text, 10, QStringLiteral("first"));
        second = addClip(2, ClipKind::text, 10, QStringLiteral("second"));
        makeModel();
    }
    void enter(const ClipItem& clip) { preview->requestShow(clip, QRect(100, 300, 400, 40), QPalette()); }

    ClipItem first, second;
};

TEST_F(CleanupPreviewControllerTest, APreviewAppearsOnlyAfterThePointerRests)
{
    enter(first);
    clock->advance(0.1);
    preview->requestHide();
    clock->advance(1);
    EXPECT_EQ(preview->panel(), nullptr);

    enter(first);
    clock->advance(CleanupPreviewController::kShowDelay - 0.01);
    EXPECT_EQ(preview->panel(), nullptr);
    clock->advance(0.01);
    ASSERT_NE(preview->panel(), nullptr);
    EXPECT_EQ(preview->currentID(), first.id);
    EXPECT_TRUE(preview->panel()->isVisible());
    EXPECT_EQ(preview->panel()->size(),
              QSize(CleanupPreviewPlacement::kWidth, CleanupPreviewPlacement::kHeight));
}

TEST_F(CleanupPreviewControllerTest, MovingToTheNextRowKeepsTheOldPreviewUntilTheNewOneReplacesIt)
{
    enter(first);
    clock->advance(CleanupPreviewController::kShowDelay);
    const QPointer<QWidget> old = preview->panel();
    ASSERT_TRUE(old);

    preview->requestHide();
    enter(second);
    clock->advance(CleanupPreviewController::kShowDelay - 0.01);
    EXPECT_EQ(preview->panel(), old.data());
    EXPECT_EQ(preview->currentID(), first.id);
    clock->advance(0.01);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(preview->panel(), nullptr);
    EXPECT_EQ(preview->currentID(), second.id);
}

TEST_F(CleanupPreviewControllerTest, ReenteringTheRowSoonKeepsItsPreviewAndLeavingRemovesIt)
{
    enter(first);
    clock->advance(CleanupPreviewController::kShowDelay);
    const QPointer<QWidget> shown = preview->panel();
    const QPointer<CleanupHoverPreview> content = preview->preview();
    preview->requestHide();
    clock->advance(CleanupPreviewController::kHideDelay - 0.01);
    enter(first);
    clock->advance(1);
    // Not rebuilt: the same window and view.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(content);
    EXPECT_EQ(preview->panel(), shown.data());

    preview->requestHide();
    clock->advance(CleanupPreviewController::kHideDelay);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(preview->currentID(), std::nullopt);
}

TEST_F(CleanupPreviewControllerTest, CancelRemovesThePreviewAndWhatIsPendingAtOnce)
{
    enter(first);
    clock->advance(CleanupPreviewController::kShowDelay);
    ASSERT_NE(preview->panel(), nullptr);
    enter(second);
    preview->cancel();
    EXPECT_EQ(preview->panel(), nullptr);
    clock->advance(1);
    EXPECT_EQ(preview->panel(), nullptr);

    // A controller gone with a show pending leaves nothing behind.
    auto other = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
    other->requestShow(first, QRect(100, 300, 400, 40), QPalette());
    other.reset();
    const auto windows = QApplication::topLevelWidgets().size();
    clock->advance(1);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(CleanupPreviewControllerTest, ThePreviewWindowTakesNoFocusClicksOrActivation)
{
    enter(first);
    clock->advance(CleanupPreviewController::kShowDelay);
    QWidget* panel = preview->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowType(), Qt::ToolTip);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(QApplication::activeWindow(), panel);
}

class CleanupHoverPreviewTest : public HistoryCleanupFixture {
protected:
    void SetUp() override
    {
        makeModel();
        deps.emplace(CleanupPreviewDeps::of(*model));
    }

    std::unique_ptr<CleanupHoverPreview> show(const ClipItem& clip)
    {
        auto view = std::make_unique<CleanupHoverPreview>(clip, *deps);
        settle();
        return view;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::optional<CleanupPreviewDeps> deps;
};

TEST_F(CleanupHoverPreviewTest, ImagesAndSingleImageFilesShowTheImageAtMostTheAskedSize)
{
    const ClipItem image =
        addClip(10, ClipKind::image, 10, QStringLiteral("Image"), {{UTI::png, pngBytes(1280, 640)}});
    auto view = show(image);
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::image);
    EXPECT_EQ(view->image().size(), QSize(CleanupHoverPreview::kImagePixels, 320));

    const QString picture = writeFile(QStringLiteral("picture.png"), pngBytes(200, 100));
    const ClipItem file =
        addClip(11, ClipKind::fileURL, 10, QStringLiteral("picture.png"), fileURLs({picture}));
    view = show(file);
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::image);
    EXPECT_EQ(view->image().size(), QSize(200, 100));

    // An image that does not decode falls back to the clip's preview text.
    const ClipItem broken =
        addClip(12, ClipKind::image, 10, QStringLiteral("Broken"), {{UTI::png, "not an image"}});
    view = show(broken);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText(), "Broken");
}

TEST_F(CleanupHoverPreviewTest, FileClipsOfSeveralFilesOrOfOneOtherFileListTheFiles)
{
    const QString notes = writeFile(QStringLiteral("notes.txt"), "hello");
    const QString picture = writeFile(QStringLiteral("picture.png"), pngBytes(20, 10));
    const ClipItem two =
        addClip(20, ClipKind::fileURL, 10, QStringLiteral("2 files"), fileURLs({notes, picture}));
    auto view = show(two);
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::paths);
    EXPECT_EQ(view->paths(), (QStringList{notes, picture}));

    const ClipItem one = addClip(21, ClipKind::fileURL, 10, QStringLiteral("notes.txt"), fileURLs({notes}));
    view = show(one);
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::paths);
    EXPECT_EQ(view->paths(), QStringList{notes});

    // The store cannot read the clip: its preview text.
    store->failNext(Operation::representations);
    view = show(two);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText(), "2 files");
}

TEST_F(CleanupHoverPreviewTest, RichTextShowsItsDocumentElseTheBeginningOfItsText)
{
    const ClipItem rich = addClip(30, ClipKind::richText, 10, QStringLiteral("styled"),
                                  {{UTI::rtf, "{\\rtf1\\ansi {\\b Bold} words}"}});
    auto view = show(rich);
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::document);
    ASSERT_NE(view->document(), nullptr);
    EXPECT_TRUE(view->document()->toPlainText().contains("Bold words"));

    const ClipItem bare = addClip(31, ClipKind::html, 10, QStringLiteral("bare html"));
    store->setPlainText(bare.id, QStringLiteral("the plain text"));
    view = show(bare);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText(), "the plain text");

    const ClipItem textless = addClip(32, ClipKind::html, 10, QStringLiteral("no text at all"));
    store->setPlainText(textless.id, std::nullopt);
    view = show(textless);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText(), "no text at all");
}

TEST_F(CleanupHoverPreviewTest, LongTextsShowOnlyTheirFirstPieceAndEmptyOnesThePreview)
{
    executor->setRunsAtOnce(false);
    const ClipItem huge = addClip(40, ClipKind::text, 10, QStringLiteral("huge"));
    store->setPlainText(huge.id, QString(100'000, QLatin1Char('a')));
    store->clearCalls();
    auto view = std::make_unique<CleanupHoverPreview>(huge, *deps);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::loading);
    settle();
    ASSERT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText().toUtf8().size(), ClipText::firstChunkBytes);
    EXPECT_EQ(store->callCount(Operation::plainText), 1);

    const ClipItem empty = addClip(41, ClipKind::link, 10, QStringLiteral("https://example.com"));
    store->setPlainText(empty.id, QString());
    view = show(empty);
    EXPECT_EQ(view->content(), CleanupHoverPreview::Content::text);
    EXPECT_EQ(view->shownText(), "https://example.com");
}

} // namespace tulvo::cleanup_testing
