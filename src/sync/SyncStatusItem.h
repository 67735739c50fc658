#pragma once

// One clip's place in cloud sync, as listed in the sync details and shown by the panel: a snapshot
// built from the history's sync status row (ClipSyncStoring's), with the situation derived from it.

#include "core/ClipKind.h"
#include "core/ClipSyncSituation.h"
#include "syncdata/ClipSyncStoring.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tulvo {

struct SyncStatusItem {
    enum class Record { synced, pending, neverUploaded, excluded };
    using Situation = ClipSyncSituation;

    std::int64_t id = 0;
    ClipKind kind = ClipKind::other;
    ClipSubkind subkind = ClipSubkind::none;
    QString title;
    Record record = Record::synced;
    bool isLocalOrigin = true;
    std::optional<QString> originName;
    bool carriesAsset = false;
    bool assetUploaded = false;
    bool hasLocalContent = true;
    std::optional<std::int64_t> byteSize;

    bool operator==(const SyncStatusItem&) const = default;

    Situation situation() const;

    static SyncStatusItem fromRow(const ClipSyncStoring::SyncItemStatusRow& row,
                                  const std::unordered_map<QString, QString>& deviceNames);
};

} // namespace tulvo
