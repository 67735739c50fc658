#include "recordingsession/RecordingHUDModel.h"

#include "fakes/KeyLocalizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo {
namespace recording_hud_model_test {

using Session = RecordingHUDModel::Session;

class RecordingHUDModelTest : public ::testing::Test {
protected:
    KeyLocalizer texts;
};

TEST_F(RecordingHUDModelTest, StartsQuietAndTakesTheSessionsFixedValues)
{
    const RecordingHUDModel model(texts, Session{.format = RecordingFormat::gif,
                                                 .stopShortcutHint = QStringLiteral("Ctrl+Shift+2"),
                                                 .showsAudioMeter = true,
                                                 .annotateHoldSymbol = QStringLiteral("Super"),
                                                 .cameraAvailable = true,
                                                 .cameraOn = false});
    EXPECT_EQ(model.elapsed(), 0);
    EXPECT_FALSE(model.isPaused());
    EXPECT_FALSE(model.isAnnotating());
    EXPECT_TRUE(model.isAnnotateAvailable());
    EXPECT_FALSE(model.isEffectsOn());
    EXPECT_FALSE(model.isCameraOn());
    EXPECT_EQ(model.audioLevel(), 0);
    EXPECT_EQ(model.format(), RecordingFormat::gif);
    EXPECT_TRUE(model.showsAudioMeter());
    EXPECT_EQ(model.stopShortcutHint(), QStringLiteral("Ctrl+Shift+2"));
    EXPECT_TRUE(model.cameraAvailable());
}

TEST_F(RecordingHUDModelTest, TheBadgeTellsASmallerMovieSize)
{
    EXPECT_EQ(RecordingHUDModel(texts, Session{.format = RecordingFormat::mp4}).badgeText(), u"MP4"_qs);
    Session reduced{.format = RecordingFormat::mp4};
    reduced.reducedPixels = QSize(3840, 2160);
    EXPECT_EQ(RecordingHUDModel(texts, reduced).badgeText(), u"MP4 3840\u00D72160"_qs);
}

TEST_F(RecordingHUDModelTest, TheBadgeTellsALowerFrameRateBesideTheSmallerSize)
{
    Session slower{.format = RecordingFormat::mp4};
    slower.reducedFrameRate = 14;
    EXPECT_EQ(RecordingHUDModel(texts, slower).badgeText(), u"MP4 record.bar.framesPerSecond|14"_qs);
    slower.reducedPixels = QSize(3840, 2160);
    EXPECT_EQ(RecordingHUDModel(texts, slower).badgeText(),
              u"MP4 3840\u00D72160 \u00B7 record.bar.framesPerSecond|14"_qs);
}

TEST_F(RecordingHUDModelTest, CameraStartsOnOnlyWhenOneIsAvailableAndAskedFor)
{
    struct Case {
        bool available, on, expected;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        const RecordingHUDModel model(texts, Session{.cameraAvailable = c.available, .cameraOn = c.on});
        EXPECT_EQ(model.isCameraOn(), c.expected) << c.available << c.on;
    }
}

TEST_F(RecordingHUDModelTest, LevelTakesLouderReportsAtOnceAndFallsBackByADecayPerReport)
{
    RecordingHUDModel model(texts, Session{});
    std::vector<double> shown;
    for (const float report : {0.5F, 0.0F, 0.0F, 0.0F}) {
        model.reportAudioLevel(report);
        shown.push_back(model.audioLevel());
    }
    ASSERT_EQ(shown.size(), 4U);
    EXPECT_DOUBLE_EQ(shown[0], 0.5);
    EXPECT_DOUBLE_EQ(shown[1], 0.36);
    EXPECT_DOUBLE_EQ(shown[2], 0.2592);
    EXPECT_DOUBLE_EQ(shown[3], 0.186624);
    model.reportAudioLevel(0.9F);
    EXPECT_DOUBLE_EQ(model.audioLevel(), static_cast<double>(0.9F));

    // A quieter report than the decayed level leaves the decayed level.
    RecordingHUDModel decaying(texts, Session{});
    decaying.reportAudioLevel(0.5F);
    decaying.reportAudioLevel(0.3F);
    EXPECT_DOUBLE_EQ(decaying.audioLevel(), 0.36);
}

TEST_F(RecordingHUDModelTest, EveryWriteNotifiesEvenWhenNothingChanges)
{
    RecordingHUDModel model(texts, Session{});
    int changes = 0;
    QObject::connect(&model, &RecordingHUDModel::changed, [&changes] { ++changes; });
    model.reportAudioLevel(0);
    model.reportAudioLevel(0);
    model.setElapsed(0);
    model.setPaused(false);
    model.setEffectsOn(false);
    EXPECT_EQ(changes, 5);
}

TEST_F(RecordingHUDModelTest, PausingDarkensTheMeterUntilTheNextReportAfterResuming)
{
    RecordingHUDModel model(texts, Session{});
    model.reportAudioLevel(0.4F);
    model.setPaused(true);
    EXPECT_EQ(model.audioLevel(), 0);
    model.setPaused(false);
    EXPECT_EQ(model.audioLevel(), 0);
    model.reportAudioLevel(0.25F);
    EXPECT_DOUBLE_EQ(model.audioLevel(), static_cast<double>(0.25F));
}

TEST_F(RecordingHUDModelTest, DrawingCaptionFollowsPresentationModeAndTheHoldKey)
{
    RecordingHUDModel withHold(texts, Session{.annotateHoldSymbol = QStringLiteral("Super")});
    EXPECT_EQ(withHold.annotateCaption(),
              QStringLiteral("record.bar.annotate \u00B7 record.bar.annotateHold|Super"));
    withHold.setAnnotateAvailable(false);
    EXPECT_EQ(withHold.annotateCaption(), QStringLiteral("record.bar.annotatePresenting"));

    const RecordingHUDModel withoutHold(texts, Session{});
    EXPECT_EQ(withoutHold.annotateCaption(), QStringLiteral("record.bar.annotate"));
}

TEST_F(RecordingHUDModelTest, CameraCaptionDependsOnAvailabilityOnly)
{
    RecordingHUDModel without(texts, Session{.cameraAvailable = false});
    without.setCameraOn(true);
    EXPECT_EQ(without.cameraCaption(), QStringLiteral("record.bar.cameraUnavailable"));
    RecordingHUDModel with(texts, Session{.cameraAvailable = true, .cameraOn = true});
    with.setCameraOn(false);
    EXPECT_EQ(with.cameraCaption(), QStringLiteral("record.bar.camera"));
}

} // namespace recording_hud_model_test
} // namespace tulvo
