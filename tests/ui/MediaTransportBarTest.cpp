#include "ui/PlaybackTransportBar.h"

#include "fakes/FakeMediaPlayer.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/MediaPlayback.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace tulvo {
namespace media_transport_bar_test {

using testing::FakeMediaPlayer;

struct DurationCase {
    double seconds;
    const char* expected;
};

class MediaTransportDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(MediaTransportDuration, IsMinutesAndSeconds)
{
    EXPECT_EQ(durationString(GetParam().seconds), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, MediaTransportDuration,
                         ::testing::Values(DurationCase{0, "0:00"}, DurationCase{9.4, "0:09"},
                                           DurationCase{59.49, "0:59"},
                                           // Halves round away from zero.
                                           DurationCase{59.5, "1:00"}, DurationCase{62.5, "1:03"},
                                           DurationCase{125, "2:05"},
                                           // No hours field.
                                           DurationCase{4500, "75:00"}, DurationCase{36000, "600:00"},
                                           DurationCase{-3, "0:00"}, DurationCase{-0.4, "0:00"},
                                           DurationCase{std::numeric_limits<double>::quiet_NaN(), "0:00"}));

TEST(MediaTransportText, TimeAndSymbolsFollowTheState)
{
    EXPECT_EQ(PlaybackTransport::timeText(0, 0), QStringLiteral("0:00 / 0:00"));
    EXPECT_EQ(PlaybackTransport::timeText(0.7, 0), QStringLiteral("0:00 / 0:00"));
    EXPECT_EQ(PlaybackTransport::timeText(0.5, 125), QStringLiteral("1:03 / 2:05"));
    EXPECT_EQ(PlaybackTransport::timeText(1, 4500), QStringLiteral("75:00 / 75:00"));

    EXPECT_EQ(PlaybackTransport::playSymbol(true), QStringLiteral("pause.fill"));
    EXPECT_EQ(PlaybackTransport::playSymbol(false), QStringLiteral("play.fill"));
    EXPECT_EQ(PlaybackTransport::muteSymbol(true), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(PlaybackTransport::muteSymbol(false), QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(PlaybackTransport::muteHelpKey(true), QStringLiteral("playback.unmute"));
    EXPECT_EQ(PlaybackTransport::muteHelpKey(false), QStringLiteral("playback.mute"));
}

class MediaTransportBar : public ::testing::Test {
protected:
    static constexpr int kSliderWidth = 130;

    void SetUp() override { testing::widgetApplication(); }

    PlaybackTransportBar& make(bool canMute, bool showsMute, bool muted = false)
    {
        auto player = std::make_unique<FakeMediaPlayer>();
        fake = player.get();
        playback = std::make_unique<MediaPlayback>(QStringLiteral("/tmp/tulvo-test/song.ogg"), false, muted,
                                                   false, canMute, std::move(player), access);
        bar = std::make_unique<PlaybackTransportBar>(
            *playback, kSliderWidth, showsMute, [this](bool isMuted) { muteReports.push_back(isMuted); },
            *texts);
        bar->show();
        return *bar;
    }
    void knowLength(double seconds)
    {
        fake->length = seconds;
        fake->tick(0);
    }
    // The scrubber's x for a fraction, in its own coordinates.
    int scrubberX(double fraction) const
    {
        const QSlider* slider = bar->scrubber();
        return qRound(5 + fraction * (slider->width() - 10));
    }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    SecurityScopedFileAccess access;
    std::unique_ptr<MediaPlayback> playback;
    FakeMediaPlayer* fake = nullptr;
    std::unique_ptr<PlaybackTransportBar> bar;
    std::vector<bool> muteReports;
};

TEST_F(MediaTransportBar, LaysItsControlsOutInOneRow)
{
    for (bool showsMute : {false, true}) {
        PlaybackTransportBar& made = make(true, showsMute);
        std::vector<QWidget*> items{made.playPauseButton(), made.scrubber(), made.timeLabel()};
        if (showsMute)
            items.push_back(made.muteButton());
        else
            EXPECT_EQ(made.muteButton(), nullptr);

        EXPECT_EQ(made.playPauseButton()->size(), QSize(20, 20));
        EXPECT_EQ(made.scrubber()->width(), kSliderWidth);
        EXPECT_EQ(made.timeLabel()->width(), made.timeLabel()->sizeHint().width()) << "never cut or wrapped";
        EXPECT_EQ(items.front()->x(), PlaybackTransportBar::kHorizontalPadding);
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ(items[i]->x(), items[i - 1]->geometry().right() + 1 + PlaybackTransportBar::kSpacing)
                << "item " << i;
        EXPECT_EQ(made.width(),
                  items.back()->geometry().right() + 1 + PlaybackTransportBar::kHorizontalPadding);
        EXPECT_EQ(made.height(), 20 + 2 * PlaybackTransportBar::kVerticalPadding);
        for (QWidget* item : items)
            EXPECT_NEAR(item->geometry().center().y(), made.rect().center().y(), 1) << "centred vertically";
    }
}

TEST_F(MediaTransportBar, PlayButtonTogglesThePlayback)
{
    PlaybackTransportBar& made = make(false, false);
    EXPECT_EQ(made.shownPlaySymbol(), QStringLiteral("play.fill"));
    QTest::mouseClick(made.playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(playback->isPlaying());
    EXPECT_TRUE(fake->running);
    EXPECT_EQ(made.shownPlaySymbol(), QStringLiteral("pause.fill"));

    // A click anywhere in the frame counts, not only on the glyph.
    QTest::mouseClick(made.playPauseButton(), Qt::LeftButton, {}, QPoint(1, 18));
    EXPECT_FALSE(playback->isPlaying());
    EXPECT_EQ(made.shownPlaySymbol(), QStringLiteral("play.fill"));
}

TEST_F(MediaTransportBar, TimeAndScrubberFollowTheController)
{
    PlaybackTransportBar& made = make(false, false);
    EXPECT_EQ(made.timeLabel()->text(), QStringLiteral("0:00 / 0:00")) << "before the length is known";
    knowLength(125);
    EXPECT_EQ(made.timeLabel()->text(), QStringLiteral("0:00 / 2:05"));
    fake->tick(62.5);
    EXPECT_EQ(made.timeLabel()->text(), QStringLiteral("1:03 / 2:05"));
    EXPECT_EQ(made.scrubber()->value(), made.scrubber()->maximum() / 2);
}

TEST_F(MediaTransportBar, DraggingTheScrubberSeeksAndResumes)
{
    PlaybackTransportBar& made = make(false, false);
    knowLength(100);
    playback->play();
    fake->takeCalls();
    QSlider* scrubber = made.scrubber();
    const int y = scrubber->height() / 2;

    QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(scrubberX(0.25), y));
    EXPECT_FALSE(fake->running) << "paused while dragged";
    EXPECT_TRUE(playback->isPlaying());
    EXPECT_EQ(fake->seeks(), QStringList{QStringLiteral("seek 25")});
    EXPECT_EQ(made.timeLabel()->text(), QStringLiteral("0:25 / 1:40"));

    // The player's clock does not move the knob under the pointer.
    fake->tick(90);
    QTest::mouseMove(scrubber, QPoint(scrubberX(0.5), y));
    QTest::mouseMove(scrubber, QPoint(scrubberX(0.75), y));
    EXPECT_EQ(made.timeLabel()->text(), QStringLiteral("1:15 / 1:40"));
    EXPECT_EQ(fake->seeksInFlight(), 1u);
    fake->completeSeek();
    EXPECT_EQ(fake->seeks().last(), QStringLiteral("seek 75"));

    // Past the end of the track the position stays at the end.
    QTest::mouseMove(scrubber, QPoint(scrubber->width() + 40, y));
    EXPECT_EQ(playback->progress(), 1);
    QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() + 40, y));
    EXPECT_TRUE(fake->running) << "resumes what the user wanted";
}

TEST_F(MediaTransportBar, MuteButtonTogglesAndReportsTheState)
{
    PlaybackTransportBar& made = make(true, true);
    QAbstractButton* mute = made.muteButton();
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(made.shownMuteSymbol(), QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mute"));

    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(playback->isMuted());
    EXPECT_TRUE(fake->muted);
    EXPECT_EQ(made.shownMuteSymbol(), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Unmute"));

    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(muteReports, (std::vector<bool>{true, false}));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mute"));
}

TEST_F(MediaTransportBar, AControllerThatCannotMuteStillReportsThePress)
{
    PlaybackTransportBar& made = make(false, true, true);
    QTest::mouseClick(made.muteButton(), Qt::LeftButton);
    EXPECT_FALSE(playback->isMuted());
    EXPECT_EQ(muteReports, std::vector<bool>{false});
    EXPECT_EQ(made.shownMuteSymbol(), QStringLiteral("speaker.wave.2.fill"));
}

TEST_F(MediaTransportBar, WithoutAMuteButtonNothingIsReported)
{
    PlaybackTransportBar& made = make(true, false);
    QTest::mouseClick(made.playPauseButton(), Qt::LeftButton);
    QTest::mouseClick(made.scrubber(), Qt::LeftButton, {}, QPoint(scrubberX(0.5), 8));
    playback->toggleMute();
    EXPECT_TRUE(playback->isMuted());
    EXPECT_TRUE(muteReports.empty()) << "only the bar's own button reports";
    EXPECT_EQ(made.findChildren<QAbstractButton*>().size(), 1);
}

TEST_F(MediaTransportBar, RendersInLightAndDark)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (bool dark : {false, true}) {
        const PanelTheme theme(dark, AccentColor::blue);
        // Three states stacked: paused at the start, playing, muted and near the end.
        constexpr int kScale = 2;
        constexpr int kMargin = 16;
        std::vector<QImage> rows;
        for (int state = 0; state < 3; ++state) {
            PlaybackTransportBar& made = make(true, true);
            made.setTheme(theme);
            knowLength(125);
            if (state >= 1) {
                playback->play();
                fake->tick(40);
            }
            if (state == 2) {
                playback->toggleMute();
                fake->tick(118);
            }
            QImage image(made.size() * kScale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(kScale);
            image.fill(Qt::transparent);
            made.render(&image, {}, {}, QWidget::DrawChildren);
            rows.push_back(image);
        }
        const QSize barSize = rows.front().size() / kScale;
        QImage sheet(QSize(barSize.width() + 2 * kMargin, 3 * barSize.height() + 4 * kMargin) * kScale,
                     QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(kScale);
        sheet.fill(theme.background());
        QPainter painter(&sheet);
        for (int i = 0; i < 3; ++i)
            painter.drawImage(QPoint(kMargin, kMargin + i * (barSize.height() + kMargin)), rows[i]);
        painter.end();

        // The capsule is drawn: its middle row differs from the background.
        const QImage& first = rows.front();
        const QColor middle = first.pixelColor(first.width() / 2, 2 * kScale + 1);
        EXPECT_NE(middle.rgb(), theme.background().rgb());
        const QString path =
            folder + (dark ? QStringLiteral("/transport-dark.png") : QStringLiteral("/transport-light.png"));
        EXPECT_TRUE(sheet.save(path)) << path.toStdString();
    }
}

} // namespace media_transport_bar_test
} // namespace tulvo
