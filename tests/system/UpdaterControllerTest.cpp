#include "system/UpdaterController.h"

#include <gtest/gtest.h>

namespace tulvo::updater_testing {

// An update framework driven by the test: it keeps whom it reports to while it runs, so the test can
// report.
class ScriptedUpdaterBackend final : public UpdaterBackend {
public:
    bool isSupported() const override { return true; }
    QString unsupportedReason() const override { return {}; }
    void start(UpdaterEvents& given) override { events = &given; }
    void stop() override { events = nullptr; }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    std::optional<double> lastUpdateCheckDate() const override { return std::nullopt; }
    void checkForUpdates() override { ++userChecks; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }

    UpdaterEvents* events = nullptr;
    bool automatic = false;
    int userChecks = 0;
    int backgroundChecks = 0;
};

TEST(UpdaterController, ThisBuildHasNoUpdaterAndSaysWhyOnce)
{
    QStringList log;
    const auto logger = [&](const QString& line) { log << line; };
    EXPECT_EQ(UpdaterController::makeIfSupported(std::make_shared<UnsupportedUpdaterBackend>(),
                                                 BuildTarget::tulvoDirect, false, logger),
              nullptr);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(u"[Tulvo] updater disabled: "_qs));
    EXPECT_TRUE(log.front().contains(u"package manager"_qs));

    // A capable backend still does not update the store build or a local build.
    const auto scripted = std::make_shared<ScriptedUpdaterBackend>();
    EXPECT_EQ(UpdaterController::makeIfSupported(scripted, BuildTarget::tulvoAppStore, false, logger),
              nullptr);
    EXPECT_EQ(UpdaterController::makeIfSupported(scripted, BuildTarget::tulvoDirect, true, logger), nullptr);
    EXPECT_EQ(log.size(), 3);
    EXPECT_NE(UpdaterController::makeIfSupported(scripted, BuildTarget::tulvoDirect, false, logger), nullptr);
    EXPECT_EQ(log.size(), 3);
}

TEST(UpdaterController, UpdateStateFoundDownloadedAndCleared)
{
    const auto backend = std::make_shared<ScriptedUpdaterBackend>();
    UpdaterController controller(backend);
    EXPECT_TRUE(controller.canCheckForUpdates());
    EXPECT_FALSE(controller.availableVersion());

    ASSERT_NE(backend->events, nullptr);
    backend->events->didFindUpdate(u"2.0"_qs);
    EXPECT_EQ(controller.availableVersion(), u"2.0"_qs);
    EXPECT_FALSE(controller.updateReadyToInstall());
    backend->events->scheduledUpdateState(u"2.0"_qs, true);
    EXPECT_TRUE(controller.updateReadyToInstall());
    // A later reminder keeps the download's readiness, and the framework stays quiet.
    EXPECT_FALSE(backend->events->shouldShowScheduledUpdate(u"2.0"_qs));
    backend->events->scheduledUpdateState(u"2.0"_qs, false);
    EXPECT_TRUE(controller.updateReadyToInstall());
    backend->events->noUpdate();
    EXPECT_FALSE(controller.availableVersion());
    EXPECT_FALSE(controller.updateReadyToInstall());

    int presented = 0;
    QObject::connect(&controller, &UpdaterController::updateUIWillPresent, [&] { ++presented; });
    controller.checkForUpdates();
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(backend->userChecks, 1);
    controller.checkForUpdatesInBackgroundIfEnabled();
    EXPECT_EQ(backend->backgroundChecks, 0);
    controller.setAutomaticallyChecksForUpdates(true);
    controller.checkForUpdatesInBackgroundIfEnabled();
    EXPECT_EQ(backend->backgroundChecks, 1);
}

TEST(UpdaterController, TheBackendReportsToNoOneOnceTheControllerIsGone)
{
    const auto backend = std::make_shared<ScriptedUpdaterBackend>();
    {
        const UpdaterController controller(backend);
        EXPECT_NE(backend->events, nullptr);
    }
    EXPECT_EQ(backend->events, nullptr);
}

TEST(UpdaterController, TheUpdateWindowsPutThePanelAsideAndBringItBack)
{
    // The panel and the settings window as the session finds and leaves them.
    struct Stepping final : UpdateUIStepping {
        bool panelVisible = true;
        int settingsClosed = 0;
        int shown = 0;
        bool isPanelVisible() const override { return panelVisible; }
        void hidePanel() override { panelVisible = false; }
        void showPanel() override { ++shown, panelVisible = true; }
        void closeSettings() override { ++settingsClosed; }
        void activateApplication() override {}
    } stepping;
    bool& panelVisible = stepping.panelVisible;
    const int& settingsClosed = stepping.settingsClosed;
    const int& shown = stepping.shown;
    UpdateUISession session(stepping);
    session.prepare();
    EXPECT_FALSE(panelVisible);
    // A second window of the same session does not forget that the panel was visible.
    session.prepare();
    EXPECT_EQ(settingsClosed, 2);
    session.finish();
    EXPECT_TRUE(panelVisible);
    EXPECT_EQ(shown, 1);
    // The session's later end finds nothing to do.
    session.finish();
    EXPECT_EQ(shown, 1);

    panelVisible = false;
    session.prepare();
    session.finish();
    EXPECT_FALSE(panelVisible);
    EXPECT_EQ(shown, 1);
}

} // namespace tulvo::updater_testing
