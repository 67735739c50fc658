#include "SyncStatusItem.h"

namespace tulvo {

SyncStatusItem::Situation SyncStatusItem::situation() const
{
    if (record == Record::excluded) return Situation::excluded;
    if (!carriesAsset) return record == Record::synced ? Situation::syncedNoAsset : Situation::recordPending;
    if (assetUploaded) return hasLocalContent ? Situation::originalUploaded : Situation::downloadable;
    if (record == Record::neverUploaded) return Situation::recordPending;
    return hasLocalContent ? Situation::originalUploading : Situation::onlyRemote;
}

SyncStatusItem SyncStatusItem::fromRow(const ClipSyncStoring::SyncItemStatusRow& row,
                                       const std::unordered_map<QString, QString>& deviceNames)
{
    SyncStatusItem item;
    item.id = row.id;
    item.record = row.excluded        ? Record::excluded
                  : row.neverUploaded ? Record::neverUploaded
                  : row.pendingUpload ? Record::pending
                                      : Record::synced;
    const std::optional<ClipKind> kind = fromRaw<ClipKind>(row.kind);
    item.kind = kind.value_or(ClipKind::other);
    item.subkind = fromRaw<ClipSubkind>(row.subkind.value_or(QString())).value_or(ClipSubkind::none);
    item.carriesAsset = kind == ClipKind::image || kind == ClipKind::fileURL;
    if (kind == ClipKind::image)
        item.byteSize = row.byteSize > 0 ? std::optional<std::int64_t>(row.byteSize) : std::nullopt;
    else
        item.byteSize = row.assetBytes;
    item.title = row.title;
    item.isLocalOrigin = row.isLocalOrigin;
    item.hasLocalContent = row.hasLocalContent;
    if (!row.isLocalOrigin && row.originDevice) {
        const auto found = deviceNames.find(*row.originDevice);
        if (found != deviceNames.end()) item.originName = found->second;
    }
    item.assetUploaded = row.assetState == 1;
    return item;
}

} // namespace tulvo
