#include "SyncStatusModel.h"

namespace tulvo {

void SyncStatusModel::setAvailability(Availability availability)
{
    if (availability == m_availability) return;
    m_availability = availability;
    Q_EMIT availabilityChanged();
}

void SyncStatusModel::setStatus(Status status)
{
    if (status == m_status) return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

} // namespace tulvo
