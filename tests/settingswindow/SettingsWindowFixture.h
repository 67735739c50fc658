#pragma once

// A settings window over an in-memory settings file, the shipped English texts, a hand-driven main
// queue, fake permissions and fake key grabs.

#include "core/CommandRegistry.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakeGlobalHotKeyGrabbing.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "hotkeys/GlobalHotkeys.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "system/SystemPermissions.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::settingswindow_test {

struct RecordingRequests final : SettingsWindowRequests {
    void quitApplication() override { ++quits; }
    void openAddress(const QUrl& address) override { opened.push_back(address); }
    int quits = 0;
    std::vector<QUrl> opened;
};

inline std::optional<std::uint16_t> keyCodeByTable(const QKeyEvent& event)
{
    // The few keys the tests record, in the stored shortcuts' vocabulary.
    switch (event.key()) {
    case Qt::Key_A: return 0;
    case Qt::Key_V: return 9;
    case Qt::Key_P: return 35;
    default: return std::nullopt;
    }
}

} // namespace tulvo::settingswindow_test

namespace tulvo {

class SettingsWindowFixture : public ::testing::Test {
protected:
    SettingsWindowFixture() { testing::widgetApplication(); }

    SettingsWindowDeps deps(FeatureSet features = {Feature::settingsWindow, Feature::pinning,
                                                   Feature::pasteQueue},
                            BuildTarget target = BuildTarget::tulvoDirect)
    {
        return SettingsWindowDeps{
            .settings = settings,
            .localization = *texts,
            .mainQueue = mainQueue,
            .permissions = permissions,
            .hotkeys = hotkeys,
            .keyCodeFor = &settingswindow_test::keyCodeByTable,
            .requests = requests,
            .appearance = appearance,
            .features = features,
            .commands = &commands,
            .target = target,
            .clock = clock,
        };
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakePermissionPlatform> permissionPlatform = std::make_shared<FakePermissionPlatform>();
    SystemPermissions permissions{permissionPlatform};
    FakeGlobalHotKeyGrabbing grabbing;
    CommandRegistry commands;
    // The panel's shortcuts have commands; the others' features are not running.
    Subscription panelCommands = commands.add(panelShortcutCommands());
    GlobalHotkeys hotkeys{grabbing, nullptr, commands};

    static std::vector<Command> panelShortcutCommands()
    {
        std::vector<Command> list;
        for (const HotkeyAction row : {HotkeyAction::openPanel, HotkeyAction::pinFirstItem}) {
            Command command;
            command.id = GlobalHotkeys::commandID(row).toString();
            command.scope = CommandScope::global;
            command.run = [] {};
            list.push_back(std::move(command));
        }
        return list;
    }
    settingswindow_test::RecordingRequests requests;
    FakeDesktopAppearance appearance;

    // Keeps a drawn page as a PNG in TULVO_RENDER_DIR, when it is set, for a look by eye.
    static void keep(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        ASSERT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

} // namespace tulvo
