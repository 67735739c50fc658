#include "recordingchrome/RecordingArmedBar.h"
#include "screenshotoverlay/RecordArmingBar.h"

#include "fakes/FakeCaptureFeedback.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "recordingtargets/RecordingSettings.h"
#include "ui/PanelTheme.h"
#include "widgets/AnnotationTooltip.h"
#include "widgets/BarButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::recording_armed_bar_testing {

using Effect = RecordingEffectsController::Effect;

const std::vector<Effect> kAllFour{Effect::spotlight, Effect::ripple, Effect::keyDisplay,
                                   Effect::dimSpotlight};

class ReadyCamera final : public RecordingArmedModel::CameraAccess {
public:
    void prepareCamera(std::function<void(bool ready)> answer) override { answer(true); }
};

class FixedScreens final : public widgets::PointerScreens {
public:
    QPointF pointer() const override { return {100, 100}; }
    std::vector<Screen> screens() const override
    {
        return {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}};
    }
};

class RecordingArmedBarTest : public ::testing::Test {
protected:
    std::unique_ptr<RecordingArmedModel> makeModel(std::vector<Effect> offered = kAllFour)
    {
        auto model = std::make_unique<RecordingArmedModel>(
            RecordingArmedModel::Deps{*settings.service, std::move(offered), camera, feedback});
        model->onEffectsChanged = [this] { ++effectsChanges; };
        return model;
    }
    std::unique_ptr<RecordingArmedBar> makeBar(RecordingArmedModel& model, bool withSwitch = true,
                                               bool dark = false)
    {
        RecordingArmedBarActions actions;
        actions.onStart = [this] {
            tooltipShownAtStart = tooltip.isShowing();
            ++starts;
        };
        actions.onCancel = [this] { ++cancels; };
        if (withSwitch) actions.onSwitchToScreenshot = [this] { ++switches; };
        actions.onCameraMenu = [this] { ++cameraMenus; };
        actions.onDrag = [this](QSizeF translation, bool isFirst) {
            drags.emplace_back(translation, isFirst);
        };
        actions.onDragEnded = [this] { ++dragEnds; };
        auto bar = std::make_unique<RecordingArmedBar>(model, std::move(actions), *texts, &tooltip, dark);
        bar->adjustSize();
        bar->show();
        return bar;
    }

    QApplication* application = testing::widgetApplication();
    settings_testing::SettingsRig settings;
    ReadyCamera camera;
    FakeCaptureFeedback feedback;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    widgets::AnnotationTooltip tooltip{std::make_unique<FixedScreens>(),
                                       [] { return CaptureSharingType::none; }};
    int effectsChanges = 0;
    int starts = 0;
    int cancels = 0;
    int switches = 0;
    int cameraMenus = 0;
    int dragEnds = 0;
    std::optional<bool> tooltipShownAtStart;
    std::vector<std::pair<QSizeF, bool>> drags;
};

TEST_F(RecordingArmedBarTest, AGIFHasNoSoundControlsAndItsOwnFrameRatesAndTheMovieGetsThemBack)
{
    const auto model = makeModel();
    model->setSystemAudio(true);
    const auto bar = makeBar(*model);
    EXPECT_TRUE(bar->systemAudioToggle()->isVisible());
    EXPECT_EQ(bar->frameRatePicker()->options(), RecordingArmedBar::kMovieFrameRates);
    EXPECT_EQ(bar->tooltipOf(bar->frameRatePicker()), texts->text(QStringLiteral("recording.settings.fps")));

    QTest::mouseClick(bar->formatPicker(), Qt::LeftButton, {},
                      QPoint(armedbar::FormatPicker::kWidth - 10, 10));
    EXPECT_EQ(model->format(), RecordingFormat::gif);
    EXPECT_FALSE(bar->audioDivider()->isVisible());
    EXPECT_FALSE(bar->systemAudioToggle()->isVisible());
    EXPECT_FALSE(bar->micToggle()->isVisible());
    EXPECT_TRUE(bar->pinButton()->isVisible());
    EXPECT_EQ(bar->frameRatePicker()->options(), RecordingArmedBar::kGIFFrameRates);
    EXPECT_EQ(bar->frameRatePicker()->faceText(), QStringLiteral("10"));
    EXPECT_EQ(bar->tooltipOf(bar->frameRatePicker()),
              texts->text(QStringLiteral("recording.settings.gifFps")));

    QTest::mouseClick(bar->formatPicker(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(model->format(), RecordingFormat::mp4);
    EXPECT_TRUE(bar->systemAudioToggle()->isVisible());
    // The value the model kept.
    EXPECT_TRUE(bar->systemAudioToggle()->isOn());
    EXPECT_EQ(bar->systemAudioToggle()->shownSymbol(), QStringLiteral("speaker.wave.2.fill"));
}

// The bar in the overlay's container, armed with GIF remembered: once MP4 is chosen the sound
// toggles come back, and the container widens with the bar, so every control shows whole (its
// text not cut, nothing outside the panel).
TEST_F(RecordingArmedBarTest, ChoosingMP4AfterAGIFWidensTheContainerSoEveryControlShowsWhole)
{
    RecordingFormats::savePreferred(RecordingFormat::gif, *settings.service);
    const auto model = makeModel();
    QWidget view;
    view.resize(1600, 1000);
    view.show();
    RecordArmingBar armed(view, QRectF(400, 300, 600, 300), [&](QWidget* container) {
        return new RecordingArmedBar(*model,
                                     RecordingArmedBarActions{.onStart = [] {},
                                                              .onCancel = [] {},
                                                              .onSwitchToScreenshot = [] {},
                                                              .onCameraMenu = [] {},
                                                              .onDrag = {},
                                                              .onDragEnded = {}},
                                     *texts, &tooltip, false, container);
    });
    auto* bar = static_cast<RecordingArmedBar*>(armed.bar());
    ASSERT_NE(bar, nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(bar->micToggle()->isVisible());
    const int gifWidth = armed.container()->width();

    QTest::mouseClick(bar->formatPicker(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(model->format(), RecordingFormat::mp4);
    QApplication::processEvents();

    QWidget* container = armed.container();
    EXPECT_GT(container->width(), gifWidth);
    const QRect panel = container->rect();
    std::vector<QWidget*> controls{bar->pinButton(),    bar->switchButton(),      bar->cancelButton(),
                                   bar->startButton(),  bar->formatPicker(),      bar->frameRatePicker(),
                                   bar->scalePicker(),  bar->countdownPicker(),   bar->cursorToggle(),
                                   bar->cameraButton(), bar->systemAudioToggle(), bar->micToggle()};
    controls.insert(controls.end(), bar->effectToggles().begin(), bar->effectToggles().end());
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        ASSERT_TRUE(control->isVisible());
        // Its whole face: as wide as it asks to be, and inside the panel.
        EXPECT_GE(control->width(), control->sizeHint().width());
        const QRect shown(control->mapTo(container, QPoint(0, 0)), control->size());
        EXPECT_TRUE(panel.contains(shown))
            << "at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " in " << panel.width() << "x" << panel.height();
    }
    if (const QByteArray png = qgetenv("TULVO_ARMED_BAR_PNG"); !png.isEmpty())
        container->grab().save(QString::fromLocal8Bit(png));
}

TEST_F(RecordingArmedBarTest, EveryControlWritesItsOptionThroughTheModel)
{
    const auto model = makeModel();
    const auto bar = makeBar(*model);
    QTest::mouseClick(bar->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(model->pinAfterGIF());
    EXPECT_TRUE(bar->pinButton()->isActive());
    EXPECT_EQ(bar->pinButton()->symbol(), QStringLiteral("pin.fill"));
    EXPECT_EQ(bar->pinButton()->iconRotation(), 45);

    QTest::mouseClick(bar->cursorToggle(), Qt::LeftButton);
    EXPECT_FALSE(model->showsCursor());
    QTest::mouseClick(bar->micToggle(), Qt::LeftButton);
    EXPECT_TRUE(model->mic());
    EXPECT_TRUE(settings.service->current<RecordingSettings>().capturesMic);

    ASSERT_EQ(bar->effectToggles().size(), 4u);
    QTest::mouseClick(bar->effectToggles()[1], Qt::LeftButton);
    EXPECT_TRUE(model->effect(Effect::ripple));
    EXPECT_EQ(effectsChanges, 1);

    QTest::mouseClick(bar->cameraButton()->primaryHalf(), Qt::LeftButton);
    EXPECT_TRUE(model->camera());
    EXPECT_TRUE(bar->cameraButton()->isActive());
    QTest::mouseClick(bar->cameraButton()->menuHalf(), Qt::LeftButton);
    EXPECT_EQ(cameraMenus, 1);

    // A picker's menu sets the value it offers.
    QTest::mouseClick(bar->scalePicker(), Qt::LeftButton);
    QMenu* menu = bar->scalePicker()->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("1x"));
    menu->actions()[1]->trigger();
    EXPECT_EQ(model->scale(), 1);
    EXPECT_EQ(settings.reloaded<RecordingSettings>().scale, 1);
}

TEST_F(RecordingArmedBarTest, StoredValuesShowAsTheyAreAndAValueNotOfferedChecksNoItem)
{
    settings.service->set(&RecordingSettings::fps, 25);
    settings.service->set(&RecordingSettings::scale, 3);
    settings.service->set(&RecordingSettings::countdown, 0);
    const auto model = makeModel();
    const auto bar = makeBar(*model);
    EXPECT_EQ(bar->frameRatePicker()->faceText(), QStringLiteral("25"));
    EXPECT_EQ(bar->scalePicker()->faceText(), QStringLiteral("1x"));
    EXPECT_EQ(bar->countdownPicker()->faceText(),
              texts->text(QStringLiteral("recording.settings.countdown.off")));
    EXPECT_NE(bar->countdownPicker()->faceText(), QStringLiteral("recording.settings.countdown.off"));

    QTest::mouseClick(bar->frameRatePicker(), Qt::LeftButton);
    QMenu* menu = bar->frameRatePicker()->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    for (const QAction* item : menu->actions())
        EXPECT_TRUE(item->icon().isNull()) << item->text().toStdString();
    menu->close();

    QTest::mouseClick(bar->countdownPicker(), Qt::LeftButton);
    QMenu* countdowns = bar->countdownPicker()->openMenu();
    ASSERT_NE(countdowns, nullptr);
    EXPECT_FALSE(countdowns->actions()[0]->icon().isNull());
    EXPECT_TRUE(countdowns->actions()[1]->icon().isNull());
    EXPECT_EQ(countdowns->actions()[2]->text(), QStringLiteral("5s"));
    countdowns->close();
}

TEST_F(RecordingArmedBarTest, TheSwitchButtonIsThereOnlyWithItsActionAndOnlyOfferedEffectsShow)
{
    const auto model = makeModel({Effect::spotlight, Effect::ripple, Effect::dimSpotlight});
    const auto without = makeBar(*model, false);
    EXPECT_EQ(without->switchButton(), nullptr);
    EXPECT_EQ(without->effectToggles().size(), 3u);
    EXPECT_EQ(without->tooltipOf(without->effectToggles()[2]),
              RecordingEffectsController::title(Effect::dimSpotlight, *texts));
    // Cancel and start stay at the trailing end.
    EXPECT_LT(without->cancelButton()->geometry().right(), without->startButton()->geometry().left());
    EXPECT_GT(without->cancelButton()->geometry().left(), without->pinButton()->geometry().right());

    const auto with = makeBar(*model, true);
    ASSERT_NE(with->switchButton(), nullptr);
    EXPECT_TRUE(with->switchButton()->caption().endsWith(QStringLiteral(" (Ctrl+R)")));
    QTest::mouseClick(with->switchButton(), Qt::LeftButton);
    EXPECT_EQ(switches, 1);
    QTest::mouseClick(with->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
}

TEST_F(RecordingArmedBarTest, StartHidesTheTooltipFirstAndShortDragsStayClicks)
{
    const auto model = makeModel();
    const auto bar = makeBar(*model);
    tooltip.show(QStringLiteral("tip"), QRectF(10, 10, 20, 20));
    ASSERT_TRUE(tooltip.isShowing());
    QTest::mouseClick(bar->startButton(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(tooltipShownAtStart, false);

    // Under 4 pixels the press is a click and no drag is reported.
    QWidget* start = bar->startButton();
    QTest::mousePress(start, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(start, QPoint(7, 6));
    QTest::mouseRelease(start, Qt::LeftButton, {}, QPoint(7, 6));
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(starts, 2);
}

// The bar on the panel the overlay puts it on, in both looks; saved as PNGs when
// TULVO_ARMED_BAR_SHOTS names a folder, so a person can look at them.
TEST_F(RecordingArmedBarTest, TheBarDrawsInBothLooks)
{
    for (const bool dark : {false, true}) {
        const auto model = makeModel();
        model->setCamera(true);
        model->setEffect(Effect::spotlight, true);
        const auto bar = makeBar(*model, true, dark);
        QImage image(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(PanelTheme(dark).background());
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The start button's face is red.
        const QPoint face = bar->startButton()->geometry().topLeft() + QPoint(4, 14);
        const QColor pixel = image.pixelColor(face * 2);
        EXPECT_GT(pixel.red(), 200) << dark;
        EXPECT_LT(pixel.green(), 100) << dark;
        // The bar fits its two rows.
        EXPECT_GE(bar->height(), 2 * RecordingArmedBar::kTopBottomInset + RecordingArmedBar::kStartHeight +
                                     RecordingArmedBar::kRowSpacing + RecordingArmedBar::kParameterHeight);
        const QString folder = qEnvironmentVariable("TULVO_ARMED_BAR_SHOTS");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(dark ? QStringLiteral("armed-bar-dark.png")
                                                  : QStringLiteral("armed-bar-light.png")));
    }
}

} // namespace tulvo::recording_armed_bar_testing
