#include "sync/SyncSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<SyncSettings>> SyncSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<SyncSettings>> fields{
        field<Flag, registered>(&SyncSettings::enabled, "syncEnabled"),
        field<Integer, registered>(&SyncSettings::imageAssetLimitMB, "syncImageAssetLimitMB"),
        field<Integer, registered>(&SyncSettings::assetPrefetchMB, "syncAssetPrefetchMB"),
        field<Integer, registered>(&SyncSettings::fileContentMB, "syncFileContentMB"),
        field<Text>(&SyncSettings::serverHost, "sync.server.host"),
        field<ExactInteger>(&SyncSettings::serverPort, "sync.server.port"),
        field<Text>(&SyncSettings::serverDatabase, "sync.server.database"),
        field<Text>(&SyncSettings::serverUser, "sync.server.user"),
    };
    return fields;
}

std::span<const StoredField<SyncPublishedSettings>> SyncPublishedSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<SyncPublishedSettings>> fields{
        kept<OptionalData>(&SyncPublishedSettings::categories, "syncPublishedCategories"),
    };
    return fields;
}

} // namespace tulvo
