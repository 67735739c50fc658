#include "sync/QtNetworkReachability.h"

#include <QNetworkInformation>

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

QtNetworkReachability::QtNetworkReachability(QObject* parent) : QObject(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return;
    m_hasBackend = true;
    m_usable = usableOf(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { changed(usableOf(reachability)); });
}

QtNetworkReachability::~QtNetworkReachability() = default;

bool QtNetworkReachability::hasBackend() const
{
    std::lock_guard lock(m_mutex);
    return m_hasBackend;
}

void QtNetworkReachability::startMonitoring(Handler handler)
{
    std::optional<bool> current;
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
        current = m_usable;
        handler = m_handler;
    }
    if (current && handler) handler(*current);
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
