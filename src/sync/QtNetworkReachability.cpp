#include "sync/QtNetworkReachability.h"

#include <QNetworkInformation>

#include <utility>

namespace tulvo {

namespace {

std::optional<bool> usableOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown: return std::nullopt;
    case QNetworkInformation::Reachability::Disconnected: return false;
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: return true;
    }
    return std::nullopt;
}

} // namespace

QtNetworkReachability::QtNetworkReachability(QObject* parent) : QObject(parent) {}

QtNetworkReachability::~QtNetworkReachability() = default;

void QtNetworkReachability::loadBackend()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { changed(usableOf(reachability)); });
    changed(usableOf(information->reachability()));
}

void QtNetworkReachability::startMonitoring(Handler handler)
{
    std::optional<bool> current;
    bool load = false;
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
        current = m_usable;
        handler = m_handler;
        load = !std::exchange(m_loadAsked, true);
    }
    if (current && handler) handler(*current);
    if (load)
        QMetaObject::invokeMethod(
            this, [this] { loadBackend(); }, Qt::QueuedConnection);
}

void QtNetworkReachability::stopMonitoring()
{
    std::lock_guard lock(m_mutex);
    m_handler = {};
}

void QtNetworkReachability::changed(std::optional<bool> usable)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_usable = usable;
        handler = m_handler;
    }
    if (usable && handler) handler(*usable);
}

} // namespace tulvo
