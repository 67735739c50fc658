#include "system/UpdaterController.h"

#include <QPointer>

namespace tulvo {

QString UnsupportedUpdaterBackend::unsupportedReason() const
{
    return QStringLiteral("software on this system is updated by its package manager");
}

bool UpdaterController::isSupported(const UpdaterBackend& backend, const BuildTarget& target,
                                    bool isLocalBuild)
{
    return target.channel == BuildChannel::direct && !isLocalBuild && backend.isSupported();
}

std::unique_ptr<UpdaterController> UpdaterController::makeIfSupported(std::shared_ptr<UpdaterBackend> backend,
                                                                      const BuildTarget& target,
                                                                      bool isLocalBuild, const Logger& log)
{
    if (backend && isSupported(*backend, target, isLocalBuild))
        return std::make_unique<UpdaterController>(std::move(backend));
    if (log) {
        const QString reason = target.channel != BuildChannel::direct
                                   ? QStringLiteral("this is the store build")
                               : isLocalBuild ? QStringLiteral("this is a local build")
                               : backend      ? backend->unsupportedReason()
                                              : QStringLiteral("no updater is built in");
        log(QStringLiteral("[Tulvo] updater disabled: ") + reason);
    }
    return nullptr;
}

UpdaterController::UpdaterController(std::shared_ptr<UpdaterBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
    const QPointer<UpdaterController> self(this);
    UpdaterBackend::Callbacks callbacks;
    callbacks.onWillPresentUI = [self] {
        if (self && self->willPresentUpdateUI) self->willPresentUpdateUI();
    };
    callbacks.onDidFinishUI = [self] {
        if (self && self->didFinishUpdateUI) self->didFinishUpdateUI();
    };
    callbacks.onDidFindUpdate = [self](const QString& version) {
        if (!self) return;
        self->m_availableVersion = version;
        Q_EMIT self->changed();
    };
    callbacks.onScheduledUpdateState = [self](const QString& version, bool ready) {
        if (!self) return;
        self->m_availableVersion = version;
        // A later reminder of the same update does not take back that it is downloaded.
        if (ready) self->m_readyToInstall = true;
        Q_EMIT self->changed();
    };
    callbacks.onNoUpdate = [self] {
        if (!self) return;
        self->m_availableVersion.reset();
        self->m_readyToInstall = false;
        Q_EMIT self->changed();
    };
    callbacks.onCanCheckChanged = [self](bool canCheck) {
        if (!self || self->m_canCheck == canCheck) return;
        self->m_canCheck = canCheck;
        Q_EMIT self->changed();
    };
    // Scheduled updates become the menu's entry instead of a window of the framework.
    callbacks.shouldShowScheduledUpdate = [self](const QString& version) {
        if (self) {
            self->m_availableVersion = version;
            Q_EMIT self->changed();
        }
        return false;
    };
    m_backend->start(std::move(callbacks));
    m_canCheck = m_backend->canCheckForUpdates();
}

UpdaterController::~UpdaterController() = default;

bool UpdaterController::automaticallyChecksForUpdates() const
{
    return m_backend->automaticallyChecksForUpdates();
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    m_backend->setAutomaticallyChecksForUpdates(on);
    Q_EMIT changed();
}

std::optional<double> UpdaterController::lastUpdateCheckDate() const
{
    return m_backend->lastUpdateCheckDate();
}

void UpdaterController::checkForUpdates()
{
    if (willPresentUpdateUI) willPresentUpdateUI();
    m_backend->checkForUpdates();
}

void UpdaterController::checkForUpdatesInBackgroundIfEnabled()
{
    if (m_backend->automaticallyChecksForUpdates()) m_backend->checkForUpdatesInBackground();
}

void UpdateUISession::prepare()
{
    if (!m_active) {
        m_active = true;
        m_panelWasVisible = m_hooks.isPanelVisible && m_hooks.isPanelVisible();
    }
    if (m_hooks.closeSettings) m_hooks.closeSettings();
    if (m_hooks.hidePanel) m_hooks.hidePanel();
    if (m_hooks.activateApplication) m_hooks.activateApplication();
}

void UpdateUISession::finish()
{
    if (!m_active) return;
    m_active = false;
    if (!m_panelWasVisible) return;
    m_panelWasVisible = false;
    if (m_hooks.showPanel) m_hooks.showPanel();
}

} // namespace tulvo
