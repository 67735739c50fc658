#pragma once

// One clip's place in cloud sync, as listed in the sync details and shown by the panel: a snapshot
// built from the history's sync status row, with the situation derived from it.

#include "core/ClipKind.h"
#include "core/ClipSyncSituation.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tulvo {

// What the history knows of one clip's sync state.
struct SyncItemStatusRow {
    std::int64_t id = 0;
    QString kind;                   // raw kind text
    std::optional<QString> subkind; // raw subkind text
    QString title;
    bool neverUploaded = false;
    bool pendingUpload = false;
    bool excluded = false;
    bool isLocalOrigin = true;
    std::optional<QString> originDevice;
    bool hasLocalContent = true;
    int assetState = 0; // 0 pending, 1 uploaded, 9 undecryptable
    std::optional<std::int64_t> assetBytes;
    std::int64_t byteSize = 0;
};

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

    static SyncStatusItem fromRow(const SyncItemStatusRow& row,
                                  const std::unordered_map<QString, QString>& deviceNames);
};

} // namespace tulvo
