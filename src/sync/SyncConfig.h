#pragma once

// Where synchronised data lives on the sync server: two zones of the account's records. Constants
// only.

#include <QStringView>

namespace tulvo::SyncConfig {

// The clips' records and the small records beside them: snippet folders, categories, the devices
// that take part and the shared retention policy.
inline constexpr QStringView historyZoneName = u"ClipHistory";
// The clips' sealed originals.
inline constexpr QStringView assetsZoneName = u"ClipAssets";

} // namespace tulvo::SyncConfig
