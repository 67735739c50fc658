#include "sync/SyncDriverEvent.h"

#include <type_traits>

namespace tulvo {

QString syncDriverEventName(const SyncDriverEvent& event)
{
    return std::visit(
        [](const auto& value) -> QString {
            using Event = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Event, SyncStateUpdateEvent>)
                return QStringLiteral("stateUpdate");
            else if constexpr (std::is_same_v<Event, SyncAccountChangeEvent>)
                return QStringLiteral("accountChange");
            else if constexpr (std::is_same_v<Event, SyncFetchedDatabaseChangesEvent>)
                return QStringLiteral("fetchedDatabaseChanges");
            else if constexpr (std::is_same_v<Event, SyncFetchedRecordZoneChangesEvent>)
                return QStringLiteral("fetchedRecordZoneChanges");
            else if constexpr (std::is_same_v<Event, SyncSentDatabaseChangesEvent>)
                return QStringLiteral("sentDatabaseChanges");
            else if constexpr (std::is_same_v<Event, SyncSentRecordZoneChangesEvent>)
                return QStringLiteral("sentRecordZoneChanges");
            else if constexpr (std::is_same_v<Event, SyncWillFetchChangesEvent>)
                return QStringLiteral("willFetchChanges");
            else if constexpr (std::is_same_v<Event, SyncDidFetchChangesEvent>)
                return QStringLiteral("didFetchChanges");
            else if constexpr (std::is_same_v<Event, SyncWillSendChangesEvent>)
                return QStringLiteral("willSendChanges");
            else {
                static_assert(std::is_same_v<Event, SyncDidSendChangesEvent>, "every event needs a name");
                return QStringLiteral("didSendChanges");
            }
        },
        event);
}

} // namespace tulvo
