#include "previews/AudioFilePreview.h"
#include "previews/WaveformView.h"

#include "fakes/TestMedia.h"
#include "previews/MediaPreviewFixture.h"
#include "ui/MediaPlayback.h"
#include "ui/PlaybackTransportBar.h"

#include <QAbstractButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tulvo {
namespace audio_file_preview_test {

using media_preview_testing::MediaPreviewFixture;

// ---- The bars of the waveform ----

struct BarsCase {
    const char* name;
    std::vector<float> samples;
    double width;
    double barWidth;
    double spacing;
    std::vector<float> expected;
};

class WaveformBars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(WaveformBars, ReduceTheSamplesToWhatFits)
{
    const BarsCase& c = GetParam();
    EXPECT_EQ(WaveformView::resample(c.samples, c.width, c.barWidth, c.spacing), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveformBars,
    ::testing::Values(
        BarsCase{"noSamples", {}, 100, 3, 2, {}}, BarsCase{"noWidth", {0.5f}, 0, 3, 2, {}},
        BarsCase{"noBarWidth", {0.5f}, 100, 0, 2, {}},
        // (4 + 2) / (3 + 2) = 1 bar of the largest.
        BarsCase{"oneBarOfTheLargest", {0.1f, 0.7f, 0.3f}, 4, 3, 2, {0.7f}},
        // Not even one bar fits: the lone sample, or one bar of the largest.
        BarsCase{"belowOneBarOneSample", {0.4f}, 1, 3, 2, {0.4f}},
        BarsCase{"belowOneBarSeveral", {0.4f, 0.9f}, 1, 3, 2, {0.9f}},
        // Room for more bars than samples: the samples unchanged.
        BarsCase{"fewerSamplesThanBars", {0.1f, 0.2f}, 100, 3, 2, {0.1f, 0.2f}},
        // 6 samples into (13 + 2) / 5 = 3 bars: pairs.
        BarsCase{"pairs", {0.1f, 0.6f, 0.2f, 0.3f, 0.9f, 0.0f}, 13, 3, 2, {0.6f, 0.3f, 0.9f}},
        // 5 samples into 3 bars: [0,1) [1,3) [3,5).
        BarsCase{"unevenShares", {0.5f, 0.1f, 0.8f, 0.2f, 0.4f}, 13, 3, 2, {0.5f, 0.8f, 0.4f}},
        // 4 samples into 3 bars with bar width 2 and spacing 1: (8 + 1) / 3 = 3; [0,1) [1,2) [2,4).
        BarsCase{"defaults", {0.1f, 0.2f, 0.3f, 0.4f}, 8, 2, 1, {0.1f, 0.2f, 0.4f}},
        // 10 samples into (11 + 1) / 3 = 4 bars: [0,2) [2,5) [5,7) [7,10), each peak placed so that
        // any other split gives another answer.
        BarsCase{"tenIntoFour",
                 {0.1f, 0.9f, 0.2f, 0.3f, 0.8f, 0.7f, 0.4f, 0.6f, 0.5f, 0.05f},
                 11,
                 2,
                 1,
                 {0.9f, 0.8f, 0.7f, 0.6f}},
        // Not even one bar: five samples give their single peak.
        BarsCase{"belowOneBarFive", {0.2f, 0.1f, 0.6f, 0.3f, 0.5f}, 1, 2, 1, {0.6f}}),
    [](const ::testing::TestParamInfo<BarsCase>& info) { return info.param.name; });

TEST(WaveformBarRects, StandOnTheMidLineCentredInTheRow)
{
    // Three bars of 3 with spacing 2 in a rectangle 100 wide: a row of 13 centred.
    const QRectF area(10, 20, 100, 96);
    const std::vector<QRectF> rects = WaveformView::barRects({1.5f, 0.0f, 0.25f}, area, 3, 2);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[0].left(), 10 + (100 - 13) / 2.0);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 2);
    // Above 1: the full height; 0: the minimum of 2; 0.25: the square root, half the height.
    EXPECT_DOUBLE_EQ(rects[0].height(), 96);
    EXPECT_DOUBLE_EQ(rects[1].height(), 2);
    EXPECT_DOUBLE_EQ(rects[2].height(), 48);
    for (const QRectF& bar : rects) {
        EXPECT_DOUBLE_EQ(bar.width(), 3);
        EXPECT_DOUBLE_EQ(bar.center().y(), area.center().y());
    }
}

// ---- The preview ----

class AudioPreview : public MediaPreviewFixture {
protected:
    void TearDown() override { view.reset(); }

    AudioFilePreview& make(const QString& path)
    {
        view = std::make_unique<AudioFilePreview>(services);
        view->resize(420, 320);
        view->update(AudioFilePreviewInput{path});
        return *view;
    }

    // A tone of `seconds` at 8,000 samples a second: 32 values a second.
    QString tone(const QString& name, double seconds)
    {
        return write(name, test_media::pcmWav(8000, 1, static_cast<int>(seconds * 8000),
                                              [](int, int) { return 0.5; }));
    }

    std::unique_ptr<AudioFilePreview> view;
};

TEST_F(AudioPreview, StartsNothingUntilItShows)
{
    AudioFilePreview& preview = make(tone(QStringLiteral("a.wav"), 1));
    EXPECT_TRUE(players.empty());
    EXPECT_EQ(preview.playback(), nullptr);
    EXPECT_FALSE(executor->runNext());
}

TEST_F(AudioPreview, ShowsThePlayerAtOnceAndTheWaveformWhenDecoded)
{
    const QString path = tone(QStringLiteral("a.wav"), 1);
    AudioFilePreview& preview = make(path);
    preview.show();

    // The bar is usable while the waveform loads.
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(lastPlayer().calls.first(), QStringLiteral("muted 0"));
    EXPECT_TRUE(lastPlayer().calls.contains(
        QStringLiteral("load %1 once").arg(QUrl::fromLocalFile(path).toString())));
    ASSERT_NE(preview.transportBar(), nullptr);
    EXPECT_EQ(preview.transportBar()->muteButton(), nullptr);
    EXPECT_EQ(preview.transportBar()->scrubber()->width(), AudioFilePreview::kSliderWidth);
    EXPECT_FALSE(preview.playback()->isPlaying());
    EXPECT_FALSE(preview.playback()->canMute());
    EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::progress);
    QTest::mouseClick(preview.transportBar()->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(lastPlayer().running);

    settle();
    EXPECT_TRUE(preview.waveformLoaded());
    ASSERT_TRUE(preview.waveform().has_value());
    EXPECT_EQ(preview.waveform()->size(), 32u);
    EXPECT_NEAR(preview.waveform()->front(), 0.5, 0.01);
    EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::bars);
}

TEST_F(AudioPreview, AnUnreadableOrSilentFileShowsTheWaveformSymbol)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool hasArray;
    };
    const Case cases[] = {
        {"junk.mp3", QByteArray("no sound in here"), false},
        // An empty track gives an empty array: the symbol, not an empty row of bars.
        {"empty.wav", test_media::pcmWav(8000, 1, 0, [](int, int) { return 0.0; }), true},
    };
    for (const Case& c : cases) {
        AudioFilePreview& preview = make(write(QString::fromLatin1(c.name), c.bytes));
        preview.show();
        settle();
        EXPECT_TRUE(preview.waveformLoaded()) << c.name;
        EXPECT_EQ(preview.waveform().has_value(), c.hasArray) << c.name;
        EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::placeholder) << c.name;
        // The player is there all the same.
        EXPECT_NE(preview.transportBar(), nullptr) << c.name;
    }
}

TEST_F(AudioPreview, HidingPausesAndShowingAgainStartsAfresh)
{
    AudioFilePreview& preview = make(tone(QStringLiteral("a.wav"), 1));
    preview.show();
    settle();
    preview.playback()->play();
    lastPlayer().length = 10;
    lastPlayer().tick(4);
    ASSERT_GT(preview.playback()->progress(), 0);

    preview.hide();
    EXPECT_FALSE(lastPlayer().running);
    EXPECT_FALSE(preview.playback()->isPlaying());
    EXPECT_FALSE(wasDestroyed(0)) << "the player stays while hidden";

    preview.show();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_TRUE(wasDestroyed(0));
    EXPECT_FALSE(preview.playback()->isPlaying());
    EXPECT_EQ(preview.playback()->progress(), 0);
    EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::progress) << "loaded again";
    settle();
    EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::bars);
}

TEST_F(AudioPreview, AWaveformOfAnEarlierFileIsNeverShown)
{
    AudioFilePreview& preview = make(tone(QStringLiteral("long.wav"), 2));
    preview.show();
    // The next clip's file before the first decoding has even started.
    preview.update(AudioFilePreviewInput{tone(QStringLiteral("short.wav"), 0.5)});
    ASSERT_EQ(players.size(), 2u);
    ASSERT_TRUE(executor->runNext()); // the first file's decoding, cancelled
    mainQueue->runPending();
    EXPECT_FALSE(preview.waveformLoaded());
    settle();
    ASSERT_TRUE(preview.waveform().has_value());
    EXPECT_EQ(preview.waveform()->size(), 16u);

    // A decoding that ends after the view hid is dropped too.
    preview.update(AudioFilePreviewInput{tone(QStringLiteral("other.wav"), 1)});
    preview.hide();
    settle();
    EXPECT_FALSE(preview.waveformLoaded());
}

TEST_F(AudioPreview, PlayingToTheEndStopsAtTheStartWithoutLooping)
{
    AudioFilePreview& preview = make(tone(QStringLiteral("a.wav"), 1));
    preview.show();
    QTest::mouseClick(preview.transportBar()->playPauseButton(), Qt::LeftButton);
    lastPlayer().length = 1;
    lastPlayer().tick(0.5);
    lastPlayer().reachEnd();
    EXPECT_FALSE(preview.playback()->isPlaying());
    EXPECT_EQ(preview.playback()->progress(), 0);
    EXPECT_EQ(preview.transportBar()->shownPlaySymbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(lastPlayer().seeks().last(), QStringLiteral("seek 0"));
}

TEST_F(AudioPreview, WithoutAPlayerFactoryOnlyTheWaveformShows)
{
    services.players = {};
    AudioFilePreview& preview = make(tone(QStringLiteral("a.wav"), 1));
    preview.show();
    EXPECT_EQ(preview.playback(), nullptr);
    EXPECT_EQ(preview.transportBar(), nullptr);
    settle();
    EXPECT_EQ(preview.waveformArea(), AudioFilePreview::WaveformArea::bars);
}

} // namespace audio_file_preview_test
} // namespace tulvo
