#include "system/UpdaterController.h"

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
    m_backend->start(*this);
    m_canCheck = m_backend->canCheckForUpdates();
}

UpdaterController::~UpdaterController()
{
    m_backend->stop();
}

void UpdaterController::willPresentUpdateUI()
{
    Q_EMIT updateUIWillPresent();
}

void UpdaterController::didFinishUpdateUI()
{
    Q_EMIT updateUIDidFinish();
}

void UpdaterController::didFindUpdate(const QString& version)
{
    m_availableVersion = version;
    Q_EMIT changed();
}

void UpdaterController::scheduledUpdateState(const QString& version, bool readyToInstall)
{
    m_availableVersion = version;
    // A later reminder of the same update does not take back that it is downloaded.
    if (readyToInstall) m_readyToInstall = true;
    Q_EMIT changed();
}

void UpdaterController::noUpdate()
{
    m_availableVersion.reset();
    m_readyToInstall = false;
    Q_EMIT changed();
}

void UpdaterController::canCheckChanged(bool canCheck)
{
    if (m_canCheck == canCheck) return;
    m_canCheck = canCheck;
    Q_EMIT changed();
}

bool UpdaterController::shouldShowScheduledUpdate(const QString& version)
{
    m_availableVersion = version;
    Q_EMIT changed();
    return false;
}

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
    Q_EMIT updateUIWillPresent();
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
        m_panelWasVisible = m_stepping.isPanelVisible();
    }
    m_stepping.closeSettings();
    m_stepping.hidePanel();
    m_stepping.activateApplication();
}

void UpdateUISession::finish()
{
    if (!m_active) return;
    m_active = false;
    if (!m_panelWasVisible) return;
    m_panelWasVisible = false;
    m_stepping.showPanel();
}

} // namespace tulvo
