#include "pinfile/PinnedAudioView.h"
#include "pinfile/PinnedFileView.h"

#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakeMediaPlayer.h"
#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "files/FileMetadata.h"
#include "pinchrome/FakePinWindow.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pinsession/PinnedImageSessionController.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"
#include "ui/PlaybackTransportBar.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_file_cards_testing {

// A card pin in a window at (300, 200); its background work waits until the test runs it.
class PinnedFileCardsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedFileCardsTest()
    {
        session.setMinimumResizeSize({160, 90});
        session.setWindow(handle);
    }

    QString file(const QString& name, const QByteArray& bytes, QFileDevice::Permissions extra = {})
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra);
        return path;
    }

    PinnedFileCardServices services()
    {
        return {texts, queue, &executor, access, &workspace, nullptr, &players};
    }

    template <typename View> View* make(const QString& path, QSize size)
    {
        window.setGeometry(QRect(QPoint(300, 200), size));
        auto* view = new View(path, session, services(), {}, &window);
        view->setGeometry(QRect(QPoint(0, 0), size));
        window.show();
        view->show();
        return view;
    }

    void send(QWidget& target, QEvent::Type type, QPointF local)
    {
        QMouseEvent event(type, local, QPointF(300, 200) + local, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    // Every piece of waiting background work, then what it handed back to the main thread.
    void finishBackgroundWork()
    {
        while (executor.runNext()) {
        }
        queue->runPending();
    }

    KeyLocalizer texts;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    ManualExecutor executor;
    const SecurityScopedFileAccess access;
    FakeFileWorkspace workspace;
    testing::FakeMediaPlayers players;
    PinnedImageSessionController session{QSizeF(260, 250), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(
                                             std::make_shared<FakePinnedImageZoomHUDPresenting::Record>())};
    std::shared_ptr<FakePinWindowHandle> handle =
        std::make_shared<FakePinWindowHandle>(QRectF(300, 200, 260, 250));
    QTemporaryDir folder;
    testing::FakePinWindow window;
};

TEST_F(PinnedFileCardsTest, theFileCardShowsTheNameFirstThenTheMetadataAndThumbnailFromTheBackground)
{
    const QString path = file(u"report.txt"_qs, "twelve bytes");
    auto* view = make<PinnedFileView>(path, {260, 250});
    EXPECT_EQ(view->meta(), std::nullopt);
    EXPECT_EQ(view->thumbnail(), std::nullopt);
    EXPECT_EQ(view->nameLines(), QStringList{u"report.txt"_qs});

    finishBackgroundWork();
    EXPECT_EQ(view->meta(), FileMetadata::describe(access, path, texts));
    ASSERT_TRUE(view->meta().has_value());
    EXPECT_TRUE(view->meta()->contains(FileMetadata::separator));
    ASSERT_TRUE(view->thumbnail().has_value());
    EXPECT_FALSE(view->thumbnail()->isNull()) << "at worst the icon of the file's type";
}

TEST_F(PinnedFileCardsTest, aMissingFileShowsNoMetadataLine)
{
    auto* view = make<PinnedFileView>(folder.filePath(u"gone.pdf"_qs), {260, 250});
    finishBackgroundWork();
    EXPECT_EQ(view->meta(), std::nullopt);
}

TEST_F(PinnedFileCardsTest, workFinishingAfterTheCardClosedChangesNothing)
{
    auto* view = make<PinnedFileView>(file(u"a.txt"_qs, "a"), {260, 250});
    delete view;
    // The sanitizers would catch a write into the closed card.
    finishBackgroundWork();
    EXPECT_EQ(window.findChildren<PinnedFileView*>().size(), 0);
}

TEST_F(PinnedFileCardsTest, aDoubleClickOpensTheFileButRevealsAProgram)
{
    const QString document = file(u"letter.odt"_qs, "PK");
    auto* card = make<PinnedFileView>(document, {260, 250});
    send(card->interaction(), QEvent::MouseButtonDblClick, {130, 120});
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{QUrl::fromLocalFile(document)});

    const QString program = file(u"install.sh"_qs, "#!/bin/sh\n", QFileDevice::ExeOwner);
    auto* programCard = make<PinnedFileView>(program, {260, 250});
    send(programCard->interaction(), QEvent::MouseButtonDblClick, {130, 120});
    EXPECT_EQ(workspace.opened.size(), 1U) << "the program was not handed to a handler";
    EXPECT_EQ(workspace.shown, std::vector<std::vector<QUrl>>{{QUrl::fromLocalFile(program)}});
}

TEST_F(PinnedFileCardsTest, aSingleClickDoesNothing)
{
    auto* card = make<PinnedFileView>(file(u"a.txt"_qs, "a"), {260, 250});
    send(card->interaction(), QEvent::MouseButtonPress, {130, 120});
    send(card->interaction(), QEvent::MouseButtonRelease, {130, 120});
    EXPECT_TRUE(workspace.opened.empty());
    EXPECT_TRUE(workspace.shown.empty());
}

TEST_F(PinnedFileCardsTest, aLongNameIsCutInTheMiddleOverAtMostTwoLines)
{
    const QFontMetricsF metrics(QApplication::font());
    const QString name = u"a-very-long-file-name-that-goes-on-and-on-and-on-and-never-seems-to-end.tar.gz"_qs;
    const QStringList lines = middleElidedLines(name, metrics, 120, 2);
    ASSERT_EQ(lines.size(), 2);
    const QString shown = lines.join(QString());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(u"a-very"_qs));
    EXPECT_TRUE(shown.endsWith(u".tar.gz"_qs)) << "the extension stays in view";
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 120);

    EXPECT_EQ(middleElidedLines(u"short.txt"_qs, metrics, 120, 2), QStringList{u"short.txt"_qs});
    EXPECT_EQ(middleElidedLines(name, metrics, 0, 2), QStringList{});
}

TEST_F(PinnedFileCardsTest, aTransparentCardIsHiddenUntilRevealedThenOnlyItsOutlineShows)
{
    auto* view = make<PinnedFileView>(file(u"a.txt"_qs, "a"), {260, 250});
    session.setOpacity(0.00005);
    EXPECT_FALSE(view->isRevealingTransparent());
    session.setCommandRevealingTransparentSticker(true);
    EXPECT_TRUE(view->isRevealingTransparent());
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view->render(&image);
    EXPECT_EQ(qAlpha(image.pixel(130, 125)), 0) << "the card is not drawn";
    EXPECT_GT(qAlpha(image.pixel(0, 125)), 0) << "the outline is";
}

TEST_F(PinnedFileCardsTest, theAudioCardOffersPlaybackThatNeverStartsByItselfAndPausesWhenHidden)
{
    auto* view = make<PinnedAudioView>(file(u"song.mp3"_qs, "not really audio"), {340, 132});
    ASSERT_NE(view->playback(), nullptr);
    ASSERT_NE(view->transportBar(), nullptr);
    EXPECT_EQ(view->transportBar()->muteButton(), nullptr);
    EXPECT_FALSE(view->playback()->isPlaying());
    EXPECT_FALSE(players.lastMade->calls.contains(u"play"_qs));

    view->playback()->play();
    ASSERT_TRUE(view->playback()->isPlaying());
    view->hide();
    EXPECT_FALSE(view->playback()->isPlaying());
}

TEST_F(PinnedFileCardsTest, theAudioWaveformLoadsThenShowsTheSymbolForAFileWithoutSound)
{
    auto* view = make<PinnedAudioView>(file(u"song.mp3"_qs, "not really audio"), {340, 132});
    EXPECT_EQ(view->waveformArea(), PinnedAudioView::WaveformArea::progress);
    finishBackgroundWork();
    EXPECT_TRUE(view->waveformLoaded());
    EXPECT_EQ(view->waveformArea(), PinnedAudioView::WaveformArea::placeholder);
}

TEST_F(PinnedFileCardsTest, theAudioCardLeavesItsBottomStripToTheTransportBar)
{
    auto* view = make<PinnedAudioView>(file(u"song.mp3"_qs, "x"), {340, 132});
    const PinnedCardBackingView& overlay = view->interaction();
    EXPECT_DOUBLE_EQ(overlay.reservedBottom(), PinnedAudioStickerMetrics::kTransportStripHeight);
    EXPECT_FALSE(overlay.takesPoint({170, 132 - 20})) << "the strip's clicks reach the transport bar";
    EXPECT_TRUE(overlay.takesPoint({170, 132 - 50})) << "above it the card moves the pin";
    EXPECT_TRUE(overlay.takesPoint({2, 132 - 20})) << "the edges still resize";

    // A double-click above the strip opens the file; none is handed out from within the strip.
    send(view->interaction(), QEvent::MouseButtonDblClick, {170, 40});
    EXPECT_EQ(workspace.opened.size(), 1U);
}

TEST_F(PinnedFileCardsTest, withoutAPlayerTheAudioCardShowsNoTransportBar)
{
    window.setGeometry(300, 200, 340, 132);
    PinnedFileCardServices noPlayer = services();
    noPlayer.players = nullptr;
    auto* view = new PinnedAudioView(file(u"song.mp3"_qs, "x"), session, noPlayer, {}, &window);
    EXPECT_EQ(view->playback(), nullptr);
    EXPECT_EQ(view->transportBar(), nullptr);
}

} // namespace tulvo::pinned_file_cards_testing
