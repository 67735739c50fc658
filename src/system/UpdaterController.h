#pragma once

// Updating the program: whether this build can update itself, and the observable state of an update
// framework behind the UpdaterBackend seam (a check can start, the version of a found update, a
// downloaded update waiting to be installed). The tray menu shows that state and starts checks.
//
// On Linux the package manager updates software, so the shipped backend is
// UnsupportedUpdaterBackend: the application then has no updater at all and logs why once. Nothing
// is downloaded and nothing is run.
//
// UpdateUISession clears the screen while an update framework shows windows of its own and brings
// the panel back afterwards.
//
// Main thread: the backend reports there.

#include "product/BuildTarget.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// What a software-update framework reports while it runs.
class UpdaterEvents {
public:
    virtual ~UpdaterEvents() = default;
    virtual void willPresentUpdateUI() = 0;
    virtual void didFinishUpdateUI() = 0;
    virtual void didFindUpdate(const QString& version) = 0;
    virtual void scheduledUpdateState(const QString& version, bool readyToInstall) = 0;
    virtual void noUpdate() = 0;
    virtual void canCheckChanged(bool canCheck) = 0;
    // Asked before the framework shows a scheduled update by itself; false keeps it quiet.
    virtual bool shouldShowScheduledUpdate(const QString& version) = 0;

protected:
    UpdaterEvents() = default;
    UpdaterEvents(const UpdaterEvents&) = default;
    UpdaterEvents& operator=(const UpdaterEvents&) = default;
};

// What the application needs of a software-update framework.
class UpdaterBackend {
public:
    virtual ~UpdaterBackend() = default;

    // Whether this installation can update itself; when not, why (for the log).
    virtual bool isSupported() const = 0;
    virtual QString unsupportedReason() const = 0;

    // Starts the framework, reporting to `events` until stop(); automatic downloads on.
    virtual void start(UpdaterEvents& events) = 0;
    // No report comes after this.
    virtual void stop() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // Seconds since 1970 of the last check; none before the first.
    virtual std::optional<double> lastUpdateCheckDate() const = 0;
    // A check the user started (with the framework's windows), and a quiet one.
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;

protected:
    UpdaterBackend() = default;
    UpdaterBackend(const UpdaterBackend&) = default;
    UpdaterBackend& operator=(const UpdaterBackend&) = default;
};

// The backend of builds that do not update themselves: it says so and does nothing.
class UnsupportedUpdaterBackend final : public UpdaterBackend {
public:
    bool isSupported() const override { return false; }
    QString unsupportedReason() const override;
    void start(UpdaterEvents&) override {}
    void stop() override {}
    bool canCheckForUpdates() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    std::optional<double> lastUpdateCheckDate() const override { return std::nullopt; }
    void checkForUpdates() override {}
    void checkForUpdatesInBackground() override {}
};

class UpdaterController : public QObject, private UpdaterEvents {
    Q_OBJECT

public:
    using Logger = std::function<void(const QString&)>;

    // Updating needs the direct channel, a build that is not a local one and a backend that can.
    static bool isSupported(const UpdaterBackend& backend, const BuildTarget& target, bool isLocalBuild);
    // A started controller when updating is supported; otherwise none, and one line in `log` saying
    // why.
    static std::unique_ptr<UpdaterController> makeIfSupported(std::shared_ptr<UpdaterBackend> backend,
                                                              const BuildTarget& target, bool isLocalBuild,
                                                              const Logger& log);

    // Starts the backend, and stops it when it goes.
    explicit UpdaterController(std::shared_ptr<UpdaterBackend> backend, QObject* parent = nullptr);
    ~UpdaterController() override;

    bool canCheckForUpdates() const { return m_canCheck; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    bool updateReadyToInstall() const { return m_readyToInstall; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    std::optional<double> lastUpdateCheckDate() const;

    void checkForUpdates();
    void checkForUpdatesInBackgroundIfEnabled();

Q_SIGNALS:
    // Any of the observable fields changed.
    void changed();
    // Before update windows show, and when they are gone.
    void updateUIWillPresent();
    void updateUIDidFinish();

private:
    // UpdaterEvents
    void willPresentUpdateUI() override;
    void didFinishUpdateUI() override;
    void didFindUpdate(const QString& version) override;
    void scheduledUpdateState(const QString& version, bool readyToInstall) override;
    void noUpdate() override;
    void canCheckChanged(bool canCheck) override;
    // Scheduled updates become the menu's entry instead of a window of the framework.
    bool shouldShowScheduledUpdate(const QString& version) override;

    std::shared_ptr<UpdaterBackend> m_backend;
    bool m_canCheck = false;
    std::optional<QString> m_availableVersion;
    bool m_readyToInstall = false;
};

// What steps aside while an update framework shows its windows.
class UpdateUIStepping {
public:
    virtual ~UpdateUIStepping() = default;
    virtual bool isPanelVisible() const = 0;
    // Orders the panel out, without the usual hiding steps.
    virtual void hidePanel() = 0;
    // Makes the panel key and brings it to the front.
    virtual void showPanel() = 0;
    virtual void closeSettings() = 0;
    virtual void activateApplication() = 0;

protected:
    UpdateUIStepping() = default;
    UpdateUIStepping(const UpdateUIStepping&) = default;
    UpdateUIStepping& operator=(const UpdateUIStepping&) = default;
};

// Steps aside while an update framework shows its windows: remembers whether the panel was visible
// (once per session), closes the settings and hides the panel, and on the end of the session
// brings a panel that was visible back.
class UpdateUISession {
public:
    // `stepping` must outlive the session.
    explicit UpdateUISession(UpdateUIStepping& stepping) : m_stepping(stepping) {}

    void prepare();
    void finish();
    bool isActive() const { return m_active; }

private:
    UpdateUIStepping& m_stepping;
    bool m_active = false;
    bool m_panelWasVisible = false;
};

} // namespace tulvo
