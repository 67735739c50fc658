#include "recordingsession/RecordingArmedModel.h"

#include "fakes/FakeCaptureFeedback.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo::recording_armed_model_testing {

using Effect = RecordingEffectsController::Effect;

const std::vector<Effect> kAllFour{Effect::spotlight, Effect::ripple, Effect::keyDisplay,
                                   Effect::dimSpotlight};

// Keeps each question; the test answers it as the camera would.
class HeldCameraAccess final : public RecordingArmedModel::CameraAccess {
public:
    void prepareCamera(std::function<void(bool ready)> answer) override
    {
        questions.push_back(std::move(answer));
    }
    void answer(bool ready)
    {
        auto oldest = std::move(questions.front());
        questions.erase(questions.begin());
        oldest(ready);
    }
    std::vector<std::function<void(bool)>> questions;
};

class RecordingArmedModelTest : public ::testing::Test {
protected:
    std::unique_ptr<RecordingArmedModel> make(std::vector<Effect> offered = kAllFour)
    {
        auto model = std::make_unique<RecordingArmedModel>(
            RecordingArmedModel::Deps{settings, std::move(offered), camera, feedback});
        model->onCameraChanged = [this](bool on) { cameraChanges.push_back(on); };
        model->onEffectsChanged = [this] { ++effectsChanges; };
        return model;
    }
    // A second look at the file, as the next launch would have it.
    RecordingSettings reloaded()
    {
        defaults.flush();
        UserDefaults again(path);
        return SettingsStore(again).load<RecordingSettings>();
    }
    std::optional<UserDefaults::Value> storedInFile(const QString& key)
    {
        defaults.flush();
        return UserDefaults(path).persistentObjectForKey(key);
    }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("settings.json"));
    UserDefaults defaults{path};
    SettingsStore store{defaults};
    SettingsService settings{store};
    HeldCameraAccess camera;
    FakeCaptureFeedback feedback;
    std::vector<bool> cameraChanges;
    int effectsChanges = 0;
};

TEST_F(RecordingArmedModelTest, WithNothingStoredItReadsTheDefaultsAndStoresEveryOfferedEffectOff)
{
    const auto model = make();
    EXPECT_EQ(model->format(), RecordingFormat::mp4);
    EXPECT_FALSE(model->pinAfterGIF());
    EXPECT_EQ(model->fps(), 30);
    EXPECT_EQ(model->gifFPS(), 10);
    EXPECT_EQ(model->scale(), 2);
    EXPECT_TRUE(model->showsCursor());
    EXPECT_EQ(model->countdown(), 3);
    EXPECT_FALSE(model->systemAudio());
    EXPECT_FALSE(model->mic());
    EXPECT_FALSE(model->camera());
    EXPECT_EQ(model->effects(), (RecordingArmedModel::Effects{{Effect::spotlight, false},
                                                              {Effect::ripple, false},
                                                              {Effect::keyDisplay, false},
                                                              {Effect::dimSpotlight, false}}));
    for (const Effect effect : kAllFour) {
        const QString key = RecordingEffectsController::prefKey(effect).toString();
        const auto stored = storedInFile(key);
        ASSERT_TRUE(stored) << key.toStdString();
        EXPECT_FALSE(UserDefaults::boolValue(*stored)) << key.toStdString();
    }
    // Nothing is called while the model is made.
    EXPECT_EQ(effectsChanges, 0);
    EXPECT_TRUE(cameraChanges.empty());
    // The effects are drawn in yellow until a colour is chosen.
    EXPECT_EQ(RecordingEffectsController::currentColor(settings.current<RecordingSettings>()),
              RecordingEffectColor::yellow);
}

TEST_F(RecordingArmedModelTest, AnEffectTheBuildDoesNotOfferIsNeitherReadNorWritten)
{
    settings.set(&RecordingSettings::effectKeyDisplay, true);
    defaults.flush();
    const auto model = make({Effect::spotlight, Effect::ripple, Effect::dimSpotlight});
    EXPECT_EQ(model->effects().size(), 3u);
    EXPECT_FALSE(model->effects().contains(Effect::keyDisplay));
    model->setEffects({{Effect::keyDisplay, false}, {Effect::ripple, true}});
    EXPECT_FALSE(model->effects().contains(Effect::keyDisplay));
    EXPECT_EQ(reloaded().effectKeyDisplay, true);
    EXPECT_EQ(reloaded().effectRipple, true);
}

struct FormatCase {
    const char* name;
    std::optional<QString> stored;
    RecordingFormat read;
};

class RecordingArmedModelFormatTest : public RecordingArmedModelTest,
                                      public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RecordingArmedModelFormatTest, OnlyTheTextGifReadsAsGIF)
{
    settings.set(&RecordingSettings::format, GetParam().stored);
    EXPECT_EQ(make()->format(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingArmedModelFormatTest,
    ::testing::Values(FormatCase{"nothing", std::nullopt, RecordingFormat::mp4},
                      FormatCase{"gif", QStringLiteral("gif"), RecordingFormat::gif},
                      FormatCase{"upperCase", QStringLiteral("GIF"), RecordingFormat::mp4},
                      FormatCase{"mp4", QStringLiteral("mp4"), RecordingFormat::mp4},
                      FormatCase{"other", QStringLiteral("mov"), RecordingFormat::mp4}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(RecordingArmedModelTest, EveryOptionIsWrittenThroughAndTheNextModelReadsIt)
{
    settings.set(&RecordingSettings::format, QStringLiteral("mov"));
    settings.set(&RecordingSettings::cameraSize, 240);
    const auto model = make();
    int told = 0;
    const Subscription heard = model->changed.subscribe([&told] { ++told; });
    model->setFormat(RecordingFormat::gif);
    model->setPinAfterGIF(true);
    model->setFPS(60);
    model->setGIFFPS(25);
    model->setScale(1);
    model->setShowsCursor(false);
    model->setCountdown(0);
    model->setSystemAudio(true);
    model->setMic(true);
    EXPECT_EQ(told, 9);

    const RecordingSettings stored = reloaded();
    EXPECT_EQ(stored.format, QStringLiteral("gif"));
    EXPECT_TRUE(stored.pinAfterGIF);
    EXPECT_EQ(stored.fps, 60);
    EXPECT_EQ(stored.gifFPS, 25);
    EXPECT_EQ(stored.scale, 1);
    EXPECT_FALSE(stored.showsCursor);
    EXPECT_EQ(stored.countdown, 0);
    EXPECT_TRUE(stored.capturesSystemAudio);
    EXPECT_TRUE(stored.capturesMic);
    // Fields the model does not hold keep their stored values.
    EXPECT_EQ(stored.cameraSize, 240);

    const auto next = make();
    EXPECT_EQ(next->format(), RecordingFormat::gif);
    EXPECT_TRUE(next->pinAfterGIF());
    EXPECT_EQ(next->fps(), 60);
    EXPECT_EQ(next->gifFPS(), 25);
    EXPECT_EQ(next->scale(), 1);
    EXPECT_FALSE(next->showsCursor());
    EXPECT_EQ(next->countdown(), 0);
    EXPECT_TRUE(next->systemAudio());
    EXPECT_TRUE(next->mic());
}

TEST_F(RecordingArmedModelTest, AssigningEffectsWritesOnlyTheChangedSwitchAndTellsOnceEvenWhenNothingChanged)
{
    const auto model = make();
    std::vector<std::pair<QString, bool>> written;
    const Subscription watched = settings.subscribe<RecordingSettings>(
        [&written](const RecordingSettings& before, const RecordingSettings& now) {
            for (const Effect effect : kAllFour)
                if (RecordingEffectsController::storedDefault(before, effect) !=
                    RecordingEffectsController::storedDefault(now, effect))
                    written.emplace_back(RecordingEffectsController::prefKey(effect).toString(),
                                         RecordingEffectsController::storedDefault(now, effect));
        });

    RecordingArmedModel::Effects next = model->effects();
    next[Effect::ripple] = true;
    model->setEffects(next);
    EXPECT_EQ(written,
              (std::vector<std::pair<QString, bool>>{{QStringLiteral("recording.effects.ripple"), true}}));
    EXPECT_EQ(effectsChanges, 1);
    EXPECT_TRUE(model->effect(Effect::ripple));

    model->setEffects(model->effects());
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(effectsChanges, 2);
    EXPECT_EQ(reloaded().effectRipple, true);
}

TEST_F(RecordingArmedModelTest, TurningTheCameraOffTellsAtOnceAndOnTellsOnlyOnceTheCameraIsReady)
{
    const auto model = make();
    model->setCamera(true);
    // On while the answer is awaited, and stored so.
    EXPECT_TRUE(model->camera());
    EXPECT_TRUE(settings.current<RecordingSettings>().cameraEnabled);
    EXPECT_TRUE(cameraChanges.empty());
    camera.answer(true);
    EXPECT_EQ(cameraChanges, std::vector<bool>{true});

    model->setCamera(false);
    EXPECT_EQ(cameraChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(settings.current<RecordingSettings>().cameraEnabled);
    EXPECT_EQ(feedback.beeps, 0);
}

TEST_F(RecordingArmedModelTest, ARefusedCameraBeepsOnceAndGoesBackOff)
{
    const auto model = make();
    model->setCamera(true);
    camera.answer(false);
    EXPECT_EQ(feedback.beeps, 1);
    EXPECT_FALSE(model->camera());
    EXPECT_FALSE(reloaded().cameraEnabled);
    EXPECT_EQ(cameraChanges, std::vector<bool>{false});
}

TEST_F(RecordingArmedModelTest, ALateAnswerForACameraTurnedOffMeanwhileShowsNoPreview)
{
    const auto model = make();
    model->setCamera(true);
    model->setCamera(false);
    camera.answer(true);
    EXPECT_EQ(cameraChanges, std::vector<bool>{false});
    EXPECT_FALSE(model->camera());

    // Off and on again: only the newest question counts.
    model->setCamera(true);
    model->setCamera(false);
    model->setCamera(true);
    camera.answer(false);
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(model->camera());
    camera.answer(true);
    EXPECT_EQ(cameraChanges, (std::vector<bool>{false, false, true}));
}

TEST_F(RecordingArmedModelTest, AnAnswerAfterTheModelIsGoneDoesNothing)
{
    auto model = make();
    model->setCamera(true);
    model.reset();
    camera.answer(false);
    EXPECT_EQ(feedback.beeps, 0);
    EXPECT_TRUE(cameraChanges.empty());
}

} // namespace tulvo::recording_armed_model_testing
