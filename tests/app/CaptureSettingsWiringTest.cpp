// The capture pages of the settings window over the real application graph: each section opens its
// page, and what a page's controls choose is what the feature reads the next time it runs.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "capture/CaptureCoordinator.h"
#include "capture/ScreenCaptureSettings.h"
#include "capturesettings/OCRLanguagePicker.h"
#include "capturesettings/RecordingDefaultControls.h"
#include "capturesettings/SettingsAudioPage.h"
#include "capturesettings/SettingsPinPage.h"
#include "capturesettings/SettingsRecordingPage.h"
#include "capturesettings/SettingsScreenshotPage.h"
#include "pin/PinnedContentPayload.h"
#include "pins/PinsModule.h"
#include "pinsession/PinnedImageManager.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationModule.h"
#include "recordingtargets/RecordingSettings.h"
#include "screencapture/ScreenCaptureModule.h"
#include "settingswindow/SettingsHeaderTitle.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTest>

namespace tulvo::testing {

class CaptureSettingsWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        // One display to capture and record.
        const CaptureScreen screen = app_graph_test::oneDisplay();
        platform->displays->setScreens({screen});
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        platform->displays->setImage(screen.displayID, picture);
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        settingsWindow = moduleOf<SettingsWindowModule>(*delegate)->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    template <typename Page> Page* open(SettingsSection section)
    {
        settingsWindow->open({section, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, nullptr);
        return qobject_cast<Page*>(settingsWindow->root()->currentPage());
    }

    // The user picks the entry whose data is `value`.
    static void choose(QComboBox& picker, const QVariant& value)
    {
        const int index = picker.findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        picker.setCurrentIndex(index);
        Q_EMIT picker.activated(index);
    }

    QWidget* countdownPanel() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"captureCountdown"_qs && widget->isVisible()) return widget;
        return nullptr;
    }

    // The format badge of the running recording's bar.
    QString recordingBadge() const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                if (auto* badge = window->findChild<QLabel*>(u"recordingFormatBadge"_qs))
                    return badge->text();
        return {};
    }

    SettingsWindowController* settingsWindow = nullptr;
};

TEST_F(CaptureSettingsWiringTest, EachCaptureSectionOpensItsPage)
{
    EXPECT_NE(open<SettingsScreenshotPage>(SettingsSection::screenshot), nullptr);
    EXPECT_NE(open<SettingsRecordingPage>(SettingsSection::recording), nullptr);
    EXPECT_NE(open<SettingsAudioPage>(SettingsSection::audio), nullptr);
    EXPECT_NE(open<SettingsPinPage>(SettingsSection::pin), nullptr);
}

// A delay chosen on the screenshot page is the countdown of the next delayed capture.
TEST_F(CaptureSettingsWiringTest, TheDelayChosenOnThePageDelaysTheNextCapture)
{
    auto* page = open<SettingsScreenshotPage>(SettingsSection::screenshot);
    ASSERT_NE(page, nullptr);
    choose(*page->delayPicker(), qlonglong(10));
    EXPECT_EQ(delegate->settingsService().current<ScreenCaptureSettings>().screenshotDelaySeconds, 10);

    const int grabsBefore = platform->displays->grabCalls();
    ASSERT_TRUE(delegate->commands().trigger(u"capture.regionAfterDelay"));
    ASSERT_TRUE(driveUntil([&] { return countdownPanel() != nullptr; }));
    // The default five seconds pass: the countdown still runs.
    clock->advance(9.5);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(platform->displays->grabCalls(), grabsBefore) << "the capture did not wait ten seconds";
    EXPECT_NE(countdownPanel(), nullptr);
    clock->advance(0.6);
    EXPECT_TRUE(driveUntil([&] { return platform->displays->grabCalls() > grabsBefore; }));
}

// The recognition languages offered are those the application's engine has installed; the others are
// listed as not installed.
TEST_F(CaptureSettingsWiringTest, TheLanguagePickerAsksTheApplicationsRecognitionEngine)
{
    auto* page = open<SettingsScreenshotPage>(SettingsSection::screenshot);
    ASSERT_NE(page, nullptr);
    OCRLanguagePicker& picker = *page->ocrLanguagePicker();
    ASSERT_TRUE(driveUntil([&] { return picker.knowsInstalledLanguages(); }));
    // The fake engine has English alone.
    EXPECT_EQ(picker.offered(), QStringList{u"en-US"_qs});
    EXPECT_TRUE(picker.missing().contains(u"de-DE"_qs));
}

// The opacity chosen on the pin page is the next pin's; a pin already open keeps its own.
TEST_F(CaptureSettingsWiringTest, ThePinOpacityChosenOnThePageIsTheNextPinsOpacity)
{
    PinnedImageManager& pins = *moduleOf<PinsModule>(*delegate)->manager();
    const auto pinPicture = [&] {
        PinnedImagePayload picture;
        picture.image = QImage(40, 30, QImage::Format_RGB32);
        picture.image.fill(Qt::darkCyan);
        moduleOf<PinsModule>(*delegate)->pinToDesktop({PinnedContentPayload(picture)});
    };
    pinPicture();
    ASSERT_TRUE(driveUntil([&] { return pins.stickerCount() == 1; }));
    EXPECT_DOUBLE_EQ(pins.snapshots().front().opacity, 1.0);

    auto* page = open<SettingsPinPage>(SettingsSection::pin);
    ASSERT_NE(page, nullptr);
    choose(*page->pinOpacityPicker(), qlonglong(60));
    pinPicture();
    ASSERT_TRUE(driveUntil([&] { return pins.stickerCount() == 2; }));
    std::vector<double> opacities;
    for (const PinnedStickerSnapshot& pin : pins.snapshots())
        opacities.push_back(pin.opacity);
    std::ranges::sort(opacities);
    EXPECT_EQ(opacities, (std::vector<double>{0.6, 1.0}));
    pins.closeAll();
    EXPECT_TRUE(driveUntil([&] { return pins.stickerCount() == 0; }));
}

// The format chosen on the recording page is the format the next recording is made in.
TEST_F(CaptureSettingsWiringTest, TheFormatChosenOnThePageIsTheNextRecordingsFormat)
{
    auto* page = open<SettingsRecordingPage>(SettingsSection::recording);
    ASSERT_NE(page, nullptr);
    QAbstractButton* gif = page->recordingFormatPicker()->segment(1);
    ASSERT_NE(gif, nullptr);
    QTest::mouseClick(gif, Qt::LeftButton);
    EXPECT_EQ(delegate->settingsService().current<RecordingSettings>().format, u"gif"_qs);

    CaptureCoordinator& coordinator = *moduleOf<ScreenCaptureModule>(*delegate)->coordinator();
    coordinator.recordFullScreen();
    ASSERT_TRUE(driveUntil([&] { return coordinator.recordingState() == CaptureSession::State::capturing; }));
    EXPECT_EQ(recordingBadge(), u"GIF"_qs);
    coordinator.toggleRecording();
    EXPECT_TRUE(driveUntil([&] { return coordinator.recordingState() == CaptureSession::State::idle; }));
}

// The spotlight radius moved on the recording page reaches a running presentation at once: presentation
// mode reads its radius only when it is told its preferences changed, and the capture pages tell it.
TEST_F(CaptureSettingsWiringTest, TheSpotlightRadiusMovedOnThePageReachesARunningPresentation)
{
    PresentationController* presentation = moduleOf<PresentationModule>(*delegate)->presentationController();
    ASSERT_NE(presentation, nullptr);
    presentation->start(false);
    ASSERT_TRUE(presentation->isActive());
    ASSERT_FALSE(presentation->orderedSurfaces().empty());
    auto* page = open<SettingsRecordingPage>(SettingsSection::recording);
    ASSERT_NE(page, nullptr);
    auto* slider = page->spotlightRadiusRow()->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    const int before = slider->value();
    const int moved = before == 300 ? 200 : 300;
    for (PresentationSurface* surface : presentation->orderedSurfaces())
        ASSERT_EQ(surface->spotlight().radius(), before);

    slider->setValue(moved);
    for (PresentationSurface* surface : presentation->orderedSurfaces())
        EXPECT_EQ(surface->spotlight().radius(), moved);
    presentation->stop();
}

// Five quick clicks on the window's title offer to let other programs' captures see the capture
// windows; confirming changes what the capture windows take when they are shown.
TEST_F(CaptureSettingsWiringTest, FiveQuickClicksOnTheTitleSwitchWhetherCaptureWindowsShowInCaptures)
{
    settingsWindow->show(nullptr);
    SettingsHeaderTitle& title = *settingsWindow->root()->headerTitle();
    const auto sharing = [&] {
        return CaptureProcessVisibility::settledChromeSharingType(
            delegate->settingsService().current<CaptureSharingSettings>());
    };
    ASSERT_EQ(sharing(), CaptureSharingType::none);
    for (int click = 0; click < TitleClickCounter::kClicksToPrompt; ++click) {
        clock->advance(0.2);
        QTest::mouseClick(title.label(), Qt::LeftButton, {}, title.label()->rect().center());
    }
    ASSERT_NE(title.prompt(), nullptr);
    auto* confirm = title.prompt()->findChild<QAbstractButton*>(u"confirm"_qs);
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    EXPECT_EQ(sharing(), CaptureSharingType::readOnly);
}

} // namespace tulvo::testing
