#include "pinwindow/PinnedImageWindowController.h"

#include "PinWindowRig.h"
#include "fakes/FakeMediaPlayer.h"
#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pinimage/PinnedVideoView.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageManager.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"
#include "pinwindow/PinnedImageWindowFactory.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo::pinned_video_pin_testing {

// A video pin over scripted players, its movie a real file in a folder of its own.
class PinnedVideoPinTest : public ::testing::Test {
protected:
    PinnedVideoPinTest()
    {
        moviePath = folder.filePath(QStringLiteral("clip.mp4"));
        QFile movie(moviePath);
        if (movie.open(QIODevice::WriteOnly)) movie.write("not decoded by the scripted player");
    }

    PinnedImageWindowDeps deps()
    {
        PinnedImageWindowDeps made = rig.deps();
        made.players = &players;
        made.fileAccess = &access;
        return made;
    }

    PinnedImagePayload video(const QString& path) const
    {
        PinnedImagePayload payload = testing::PinWindowRig::image(QSize(320, 180), Qt::blue);
        payload.title = QStringLiteral("clip.mp4");
        payload.videoPath = path;
        return payload;
    }

    std::unique_ptr<PinnedImageWindowController> make(const PinnedContentPayload& payload)
    {
        PinnedImageWindowCallbacks callbacks;
        callbacks.onClose = [this] { ++rig.closes; };
        return std::make_unique<PinnedImageWindowController>(payload, std::nullopt, std::nullopt, callbacks,
                                                             deps());
    }

    testing::PinWindowRig rig;
    testing::FakeMediaPlayers players;
    SecurityScopedFileAccess access;
    QTemporaryDir folder;
    QString moviePath;
};

TEST_F(PinnedVideoPinTest, PlaysMutedAndLoopingOnlyWhileItsWindowIsOnScreen)
{
    const auto pin = make(video(moviePath));
    testing::FakeMediaPlayer* player = players.lastMade;
    ASSERT_NE(player, nullptr);
    ASSERT_NE(pin->videoPlayback(), nullptr);
    EXPECT_EQ(&pin->videoPlayback()->player(), player);
    EXPECT_TRUE(player->calls.contains(
        QStringLiteral("load %1 loops").arg(QUrl::fromLocalFile(moviePath).toString())));
    EXPECT_TRUE(player->muted);
    EXPECT_TRUE(pin->videoPlayback()->canMute());
    // Wanted from the start, but not run before the window is there.
    EXPECT_TRUE(pin->videoPlayback()->isPlaying());
    EXPECT_FALSE(player->running);
    // The picture of the pin is the movie's first frame until the player hands over its own.
    EXPECT_NE(qobject_cast<PinnedVideoView*>(pin->panel().content()), nullptr);
    EXPECT_TRUE(player->frameReceiver);

    pin->show(false);
    EXPECT_TRUE(player->running);

    // Told the window is off screen while it still is mapped (the manager's hide does this).
    pin->setVideoWindowVisible(false);
    EXPECT_FALSE(player->running);
    EXPECT_TRUE(pin->videoPlayback()->isPlaying());
    pin->setVideoWindowVisible(true);
    EXPECT_TRUE(player->running);

    // Hidden, minimised and shown again by the window itself.
    pin->window()->orderOut();
    EXPECT_FALSE(player->running);
    pin->setVideoWindowVisible(true);
    EXPECT_FALSE(player->running) << "a window that is not mapped never plays";
    pin->show(false);
    EXPECT_TRUE(player->running);
    pin->panel().setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(player->running);
    pin->panel().setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(player->running);

    // The transport controls of the chrome drive the same player.
    EXPECT_NE(pin->controlsOverlay().rotateChrome(), nullptr);
}

TEST_F(PinnedVideoPinTest, AFullyTransparentPinPausesItsMovieUntilItShowsAgain)
{
    const auto pin = make(video(moviePath));
    testing::FakeMediaPlayer* player = players.lastMade;
    pin->show(false);
    ASSERT_TRUE(player->running);
    pin->sessionController().setOpacity(0.00011);
    EXPECT_TRUE(player->running) << "just above the threshold the movie still shows";
    pin->sessionController().setOpacity(0);
    EXPECT_FALSE(player->running);
    EXPECT_TRUE(pin->videoPlayback()->isPlaying());
    pin->sessionController().setOpacity(0.5);
    EXPECT_TRUE(player->running);
}

TEST_F(PinnedVideoPinTest, AClickPausesAndThePauseOutlastsHidingAndShowing)
{
    const auto pin = make(video(moviePath));
    testing::FakeMediaPlayer* player = players.lastMade;
    pin->show(false);
    auto* view = qobject_cast<PinnedVideoView*>(pin->panel().content());
    ASSERT_NE(view, nullptr);
    const QPointF local(view->width() / 2.0, view->height() / 2.0);
    const QPointF global = view->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view->hostView(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&view->hostView(), &release);
    EXPECT_FALSE(pin->videoPlayback()->isPlaying());
    EXPECT_FALSE(player->running);

    pin->window()->orderOut();
    pin->setVideoWindowVisible(false);
    pin->show(false);
    EXPECT_FALSE(player->running) << "showing resumes only what the user wanted";
}

// Through the pin manager as the application drives it: hide all, show all, close.
TEST_F(PinnedVideoPinTest, HideAllPausesShowAllResumesAndClosingStopsThenFreesThePlayer)
{
    PinnedImageWindowFactory factory(deps());
    PinnedImageManager manager(factory, *rig.queue);
    const QUuid id = manager.pin(video(moviePath), {});
    testing::FakeMediaPlayer* player = players.lastMade;
    ASSERT_NE(player, nullptr);
    bool destroyed = false;
    player->destroyed = &destroyed;
    EXPECT_TRUE(player->running);

    manager.hideAll();
    EXPECT_FALSE(player->running);
    manager.showAll();
    EXPECT_TRUE(player->running);

    manager.closeSticker(id);
    EXPECT_FALSE(player->running) << "a closing pin stops its movie at once";
    EXPECT_EQ(manager.stickerCount(), 0);
    rig.queue->runPending();
    EXPECT_TRUE(destroyed) << "the closed pin's player is released with it";
}

struct UnplayableCase {
    const char* name;
    // Makes the movie's path in `folder`.
    std::function<QString(const QTemporaryDir& folder)> path;
    bool withPlayers;
    const char* messageKey;
};

class PinnedVideoPinUnplayableTest : public PinnedVideoPinTest,
                                     public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(PinnedVideoPinUnplayableTest, KeepsTheFirstFrameStillAndSaysWhy)
{
    const UnplayableCase& given = GetParam();
    PinnedImageWindowDeps made = deps();
    if (!given.withPlayers) made.players = nullptr;
    PinnedImageWindowCallbacks callbacks;
    callbacks.onClose = [this] { ++rig.closes; };
    const auto pin = std::make_unique<PinnedImageWindowController>(video(given.path(folder)), std::nullopt,
                                                                   std::nullopt, callbacks, made);

    EXPECT_EQ(players.lastMade, nullptr) << "no player is made for a movie that cannot play";
    EXPECT_EQ(pin->videoPlayback(), nullptr);
    auto* view = qobject_cast<PinnedVideoView*>(pin->panel().content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->message(), QString::fromLatin1(given.messageKey));
    // No transport controls for a movie that does not play, and no rotation for a video either.
    EXPECT_EQ(pin->controlsOverlay().rotateChrome(), nullptr);

    // The pin still opens, answers a click and closes.
    pin->show(false);
    EXPECT_TRUE(pin->panel().isVisible());
    const QPointF local(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, view->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view->hostView(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, view->mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view->hostView(), &release);
    pin->setVideoWindowVisible(false);
    pin->window()->close();
    EXPECT_EQ(rig.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, PinnedVideoPinUnplayableTest,
    ::testing::Values(UnplayableCase{"MissingFile",
                                     [](const QTemporaryDir& folder) {
                                         return folder.filePath(QStringLiteral("gone.mp4"));
                                     },
                                     true, "sticker.videoUnreadable"},
                      UnplayableCase{"FolderNamedLikeAMovie",
                                     [](const QTemporaryDir& folder) {
                                         QDir(folder.path()).mkdir(QStringLiteral("folder.mp4"));
                                         return folder.filePath(QStringLiteral("folder.mp4"));
                                     },
                                     true, "sticker.videoUnreadable"},
                      UnplayableCase{"Fifo",
                                     [](const QTemporaryDir& folder) {
                                         const QString path = folder.filePath(QStringLiteral("pipe.mp4"));
                                         ::mkfifo(QFile::encodeName(path).constData(), 0600);
                                         return path;
                                     },
                                     true, "sticker.videoUnreadable"},
                      UnplayableCase{"EmptyPath", [](const QTemporaryDir&) { return QString(); }, true,
                                     "sticker.videoUnreadable"},
                      UnplayableCase{"NoPlayerInThisBuild",
                                     [](const QTemporaryDir& folder) {
                                         return folder.filePath(QStringLiteral("clip.mp4"));
                                     },
                                     false, "sticker.videoNoPlayer"}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) { return std::string(info.param.name); });

TEST_F(PinnedVideoPinTest, AStillImageGetsNoPlayer)
{
    const auto pin = make(testing::PinWindowRig::image(QSize(64, 32)));
    EXPECT_EQ(players.lastMade, nullptr);
    EXPECT_EQ(pin->videoPlayback(), nullptr);
    EXPECT_EQ(qobject_cast<PinnedVideoView*>(pin->panel().content()), nullptr);
}

} // namespace tulvo::pinned_video_pin_testing
