#include "screencapture/ScreenCaptureModule.h"
#include "diagnostics/ScreenshotDiagnostics.h"

#include "capture/CaptureChrome.h"
#include "capture/ClipboardCaptureSink.h"
#include "capture/ScreenCaptureDesktop.h"
#include "core/CaptureConfig.h"
#include "core/Clock.h"
#include "core/CommandRegistry.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/ToastShowing.h"
#include "core/TrayCommands.h"
#include "editorview/AnnotationEditorServices.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pasteboard/PasteboardOpening.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "system/SecurityScopedFileAccess.h"
#include "system/SystemPermissions.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace screen_capture_module_test {

// A desktop whose screen cannot be grabbed, for the reason the test gives; it counts the attempts.
class RefusingDesktop final : public ScreenCaptureDesktop {
public:
    std::expected<ScreenCapturePlatform, QString> openScreenCapture(std::shared_ptr<const Clock>,
                                                                    std::function<double(const QString&)>,
                                                                    DisplayCapturing::GrabLog,
                                                                    std::shared_ptr<MainQueue>) override
    {
        ++opened;
        return std::unexpected(refusal);
    }
    std::unique_ptr<GlobalHotKeyGrabbing> makeHotKeyGrabbing(std::shared_ptr<MainQueue>) override
    {
        return nullptr;
    }

    QString refusal = QStringLiteral("no display to grab");
    int opened = 0;
};

// A clipboard that opens, or cannot be opened, as the test says.
class Clipboard final : public PasteboardOpening {
public:
    std::expected<std::shared_ptr<GeneralPasteboard>, QString> openPasteboard() override
    {
        if (!opens) return std::unexpected(QStringLiteral("no clipboard"));
        return pasteboard;
    }
    std::expected<std::shared_ptr<Workspace>, QString> openWorkspace() override
    {
        return std::make_shared<FakeWorkspace>();
    }

    bool opens = true;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
};

class Toasts final : public ToastShowing {
public:
    void show(const QString& text, double seconds) override { shown.emplace_back(text, seconds); }

    std::vector<std::pair<QString, double>> shown;
};

} // namespace screen_capture_module_test

class ScreenCaptureModuleTest : public ::testing::Test {
protected:
    ScreenCaptureModuleTest() { widgetApplication(); }

    // The history over the test's clipboard, recording when the clipboard opens.
    void openHistory()
    {
        history = std::make_unique<CaptureServices>(
            CaptureServicesDeps{
                .clock = clock,
                .texts = texts,
                .platform = clipboard,
                .ownWrites = ownWrites,
                .fileAccess = fileAccess,
                .executor = executor,
                .mainQueue = mainQueue,
                .watchedClipboard = nullptr,
            },
            [this](const QString& report) { reports << report; }, CaptureConfig::defaults(),
            folder.filePath(QStringLiteral("data")));
        ASSERT_NE(history->store(), nullptr);
    }

    std::unique_ptr<ScreenCaptureModule> makeModule()
    {
        if (!editorServices)
            editorServices = std::make_unique<AnnotationEditorServices>(AnnotationEditorServices::Deps{
                .mainQueue = mainQueue,
                .clock = clock,
                .executor = *executor,
                .texts = *texts,
                .ownPasteboardWrites = ownWrites,
                .settings = *settings.service,
                .pasteboard = history->pasteboard(),
                .appearance = appearance,
                .commands = commands,
                .textRecognition = textRecognition,
            });
        return std::make_unique<ScreenCaptureModule>(ScreenCaptureModule::Deps{
            .clock = clock,
            .mainQueue = mainQueue,
            .executor = executor,
            .texts = *texts,
            .settings = *settings.service,
            .commands = commands,
            .desktop = *desktop,
            .compositing = nullptr,
            .permissions = permissions,
            .textRecognizer = textRecognizer,
            .textRecognition = textRecognition,
            .ownPasteboardWrites = ownWrites,
            .fileAccess = fileAccess,
            .files = nullptr,
            .history = *history,
            .toast = toasts,
            .toastChrome = toastChrome,
            .appearance = appearance,
            .editorServices = *editorServices,
            .diagnostics =
                std::make_shared<ScreenshotDiagnostics>(folder.filePath(QStringLiteral("log")), clock),
        });
    }

    QTemporaryDir folder;
    CaptureChromeSet toastChrome;
    settings_testing::SettingsRig settings;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<MainQueue> mainQueue = std::make_shared<QtMainQueue>(clock);
    std::shared_ptr<BackgroundExecutor> executor = std::make_shared<ThreadPoolExecutor>();
    std::shared_ptr<LocalizationManager> texts = shippedLocalization();
    std::shared_ptr<screen_capture_module_test::Clipboard> clipboard =
        std::make_shared<screen_capture_module_test::Clipboard>();
    std::shared_ptr<screen_capture_module_test::RefusingDesktop> desktop =
        std::make_shared<screen_capture_module_test::RefusingDesktop>();
    std::shared_ptr<OwnPasteboardLedger> ownWrites = std::make_shared<OwnPasteboardLedger>();
    std::shared_ptr<SecurityScopedFileAccess> fileAccess = std::make_shared<SecurityScopedFileAccess>();
    std::shared_ptr<SystemPermissions> permissions =
        std::make_shared<SystemPermissions>(std::make_shared<FakePermissionPlatform>());
    std::shared_ptr<TextRecognizing> textRecognizer;
    std::shared_ptr<ScreenshotTextRecognition> textRecognition;
    CommandRegistry commands;
    FakeDesktopAppearance appearance;
    screen_capture_module_test::Toasts toasts;
    QStringList reports;
    std::unique_ptr<CaptureServices> history;
    std::unique_ptr<AnnotationEditorServices> editorServices;
};

TEST_F(ScreenCaptureModuleTest, EveryEntryPointTellsWhyCaptureIsUnavailable)
{
    const QString noHistory = shippedLocalization()->text(QStringLiteral("capture.unavailable.noHistory"));
    struct Case {
        const char* name;
        bool clipboardOpens;
        bool permissionsKnown;
        int desktopAsked;
        QString reason;
    };
    const Case cases[] = {
        {"the desktop cannot be grabbed", true, true, 1,
         shippedLocalization()->text(QStringLiteral("capture.unavailable"),
                                     QStringLiteral("no display to grab"))},
        {"no clipboard is recorded", false, true, 0, noHistory},
        {"no permission answers", true, false, 0, noHistory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->opens = c.clipboardOpens;
        if (!c.permissionsKnown) permissions.reset();
        desktop->opened = 0;
        toasts.shown.clear();
        openHistory();
        auto module = makeModule();
        module->start();

        EXPECT_EQ(desktop->opened, c.desktopAsked);
        ASSERT_EQ(module->unavailableReason(), std::optional<QString>(c.reason));
        EXPECT_EQ(module->coordinator(), nullptr);
        // The entry points are still offered, and each says why it does nothing.
        EXPECT_TRUE(commands.features().has(Feature::screenCapture));
        EXPECT_TRUE(commands.trigger(tray_command::captureRegion));
        EXPECT_TRUE(commands.trigger(tray_command::captureFullScreen));
        EXPECT_TRUE(commands.trigger(u"capture.region"));
        module->annotateImage(QImage(4, 4, QImage::Format_RGB32));
        ASSERT_EQ(toasts.shown.size(), 4u);
        for (const auto& [text, seconds] : toasts.shown) {
            EXPECT_EQ(text, c.reason);
            EXPECT_EQ(seconds, ScreenCaptureModule::kUnavailableToastSeconds);
        }

        // Stopping takes its commands away.
        module->stop();
        EXPECT_FALSE(commands.contains(tray_command::captureRegion));
        EXPECT_FALSE(commands.features().has(Feature::screenCapture));
        module.reset();
        history.reset();
        permissions = std::make_shared<SystemPermissions>(std::make_shared<FakePermissionPlatform>());
    }
}

TEST_F(ScreenCaptureModuleTest, TheSinkOpensOnceOverTheRecordedClipboardAndClosesWhenTheModuleStops)
{
    openHistory();
    ASSERT_NE(history->pasteboard(), nullptr);
    auto module = makeModule();
    EXPECT_EQ(module->captureSink(), nullptr);

    module->openCaptureSink();
    ClipboardCaptureSink* sink = module->captureSink();
    ASSERT_NE(sink, nullptr);
    // A second opening (the module's start) keeps the sink the launch opened.
    module->start();
    EXPECT_EQ(module->captureSink(), sink);

    module->stop();
    EXPECT_EQ(module->captureSink(), nullptr);
}

TEST_F(ScreenCaptureModuleTest, WithoutARecordedClipboardNoSinkOpens)
{
    clipboard->opens = false;
    openHistory();
    ASSERT_EQ(history->pasteboard(), nullptr);
    auto module = makeModule();
    module->openCaptureSink();
    EXPECT_EQ(module->captureSink(), nullptr);
}

} // namespace tulvo::testing
