#pragma once

// The small records synchronised beside the clips, all in the history zone and all their values
// sealed (see sync/RecordMapper.h for how values are typed): snippet folders, user categories, the
// devices that take part in sync, and the one retention policy shared by every device.
//
//   kind            record type          record name              values
//   snippet folder  "SyncSnippetFolder"  "snippetfolder-" + id    "name", "sortOrder", "updatedAt"
//   category        "SyncCategory"       "category-" + id         "name", "symbol", "tint", "updatedAt"
//   device          "SyncDevice"         "device-" + deviceID     "name", "appVersion", "lastSeenAt"
//   policy          "SyncPolicy"         "global-policy"          "retentionAge", "retentionCount",
//                                                                 "updatedAt"
//
// Stateless and pure apart from the random nonce of sealing; any thread.

#include "core/ClipItem.h"
#include "core/SnippetFolder.h"
#include "sync/RecordMapper.h"
#include "sync/SyncEngine.h"
#include "syncdata/CloudDatabase.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tulvo {

class SyncKey;

namespace AuxRecordMapper {

inline constexpr QStringView snippetFolderRecordType = u"SyncSnippetFolder";
inline constexpr QStringView categoryRecordType = u"SyncCategory";
inline constexpr QStringView deviceRecordType = u"SyncDevice";
inline constexpr QStringView policyRecordType = u"SyncPolicy";

inline constexpr QStringView snippetFolderPrefix = u"snippetfolder-";
inline constexpr QStringView categoryPrefix = u"category-";
inline constexpr QStringView devicePrefix = u"device-";
inline constexpr QStringView policyRecordName = u"global-policy";

// What a missing date reads as: 0001-01-01 00:00 UTC, earlier than any change a device records.
inline constexpr TimePoint distantPast = -62135596800.0;
// What a category without a symbol, and a device without a name, read as.
inline constexpr QStringView defaultCategorySymbol = u"folder";
inline constexpr QStringView defaultDeviceName = u"Mac";

// Each writer fills `base` when given (a record restored from its stored system fields: its address
// and any other keys stay), else a new record of the kind's type and name in `zone`, and seals the
// kind's values into it. An absent category tint removes "tint". Cannot fail.
CloudRecord record(const SnippetFolder& folder, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key);
CloudRecord record(const SyncedCategory& category, const QString& zone,
                   const std::optional<CloudRecord>& base, const SyncKey& key);
CloudRecord record(const SyncDeviceInfo& device, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key);
CloudRecord record(const SyncedPolicy& policy, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key);

// Each reader gives otherKind for another record type or (except the policy, whose name is not looked
// at) a name without the kind's prefix, unopenable when the values do not open, incomplete when a
// required value is missing or of another type; optional values take the defaults above.
//
// A folder needs a "name" that the folder-name rule leaves non-empty (trimmed); its id is the record
// name after the prefix; "sortOrder" defaults to 0.
SyncRecordRead<SnippetFolder> snippetFolder(const CloudRecord& record, const SyncKey& key);
// A category needs a "name"; "symbol" defaults to "folder", "tint" to none.
SyncRecordRead<SyncedCategory> category(const CloudRecord& record, const SyncKey& key);
// A device needs nothing: "name" defaults to "Mac", "appVersion" to "".
SyncRecordRead<SyncDeviceInfo> deviceInfo(const CloudRecord& record, const SyncKey& key);
// The policy needs all three values.
SyncRecordRead<SyncedPolicy> policy(const CloudRecord& record, const SyncKey& key);

} // namespace AuxRecordMapper

} // namespace tulvo
