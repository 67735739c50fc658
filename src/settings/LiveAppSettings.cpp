#include "settings/LiveAppSettings.h"

#include <algorithm>

namespace tulvo {

LiveAppSettings::ObservationToken::ObservationToken(ObservationToken&& other) noexcept
    : m_id(std::exchange(other.m_id, QUuid())), m_owner(std::exchange(other.m_owner, nullptr))
{
}

LiveAppSettings::ObservationToken&
LiveAppSettings::ObservationToken::operator=(ObservationToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_id = std::exchange(other.m_id, QUuid());
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

LiveAppSettings::ObservationToken::~ObservationToken()
{
    reset();
}

void LiveAppSettings::ObservationToken::reset()
{
    if (m_owner && !m_id.isNull()) m_owner->cancel(m_id);
    m_id = QUuid();
    m_owner = nullptr;
}

LiveAppSettings::LiveAppSettings(AppSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

LiveAppSettings::~LiveAppSettings() = default;

LiveAppSettings::ObservationToken LiveAppSettings::observe(Handler handler)
{
    const QUuid id = QUuid::createUuid();
    m_observers.emplace_back(id, std::move(handler));
    return ObservationToken(id, this);
}

void LiveAppSettings::update(const AppSettings& settings)
{
    if (settings == m_settings) return;
    m_settings = settings;
    Q_EMIT settingsChanged(m_settings);
    // The handlers of this moment, copied, so that handlers may register or cancel while we call.
    const std::vector<std::pair<QUuid, Handler>> observers = m_observers;
    for (const auto& [id, handler] : observers)
        handler(settings);
}

void LiveAppSettings::cancel(const QUuid& id)
{
    std::erase_if(m_observers, [&](const auto& observer) { return observer.first == id; });
}

} // namespace tulvo
