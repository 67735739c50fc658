#pragma once

// A clip's snapshot as its "ClipItem" record and back: the wire format of the clip history that every
// device reads. The record's values are one JSON object sealed under the account's sync key for the
// record's address (syncdata/SyncRecordSealing.h); only "schemaVersion" is a plain field the server
// can read. Inside the sealed object each value keeps its key and has one JSON type:
//   text     a string;
//   integer  an integral number within 64 bits (Booleans are the integers 1 and 0);
//   date     a number of seconds since 1970;
//   bytes    a string of standard base64 with padding; a string that is not such base64 is no bytes.
// An absent optional has no key at all. Stateless and pure apart from the random nonce of sealing;
// any thread.

#include "core/ClipItem.h"
#include "core/NameTable.h"
#include "syncdata/CloudDatabase.h"
#include "syncdata/SyncItemSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <expected>
#include <optional>

namespace tulvo {

class SyncKey;

// Why a fetched record gave no value. The engine skips such a record and counts it.
enum class SyncRecordReadError {
    otherKind,  // another record type, or a record name without the kind's prefix
    unopenable, // the values do not open with this account's key for this record (another key, a blob
                // moved from another record, altered bytes) or are not an object
    incomplete, // a value the kind cannot do without is missing or of another type
};

inline constexpr auto kSyncRecordReadErrorNames = makeNameTable<SyncRecordReadError>({
    {SyncRecordReadError::otherKind, u"otherKind"},
    {SyncRecordReadError::unopenable, u"unopenable"},
    {SyncRecordReadError::incomplete, u"incomplete"},
});
constexpr const auto& nameTable(std::type_identity<SyncRecordReadError>)
{
    return kSyncRecordReadErrorNames;
}

template <typename T> using SyncRecordRead = std::expected<T, SyncRecordReadError>;

// The typed values of a record's sealed object, as described above; shared by every record kind.
namespace SyncRecordValues {

// The values sealed in `record` for its own address.
SyncRecordRead<QJsonObject> open(const CloudRecord& record, const SyncKey& key);
// The values a record about to be rewritten holds: its sealed values when they open for it, else none
// (a record restored from its system fields carries no values).
QJsonObject existing(const CloudRecord& record, const SyncKey& key);
// Seals `values` into `record` for its own address.
void seal(CloudRecord& record, const QJsonObject& values, const SyncKey& key);

std::optional<QString> string(const QJsonObject& values, QStringView key);
std::optional<std::int64_t> integer(const QJsonObject& values, QStringView key);
std::optional<TimePoint> date(const QJsonObject& values, QStringView key);
std::optional<QByteArray> bytes(const QJsonObject& values, QStringView key);
// true exactly when an integer other than 0 is there.
bool flag(const QJsonObject& values, QStringView key);

// Each setter removes the key when the value is absent.
void setString(QJsonObject& values, QStringView key, const std::optional<QString>& value);
void setInteger(QJsonObject& values, QStringView key, std::optional<std::int64_t> value);
void setDate(QJsonObject& values, QStringView key, std::optional<TimePoint> value);
void setBytes(QJsonObject& values, QStringView key, const std::optional<QByteArray>& value);
void setFlag(QJsonObject& values, QStringView key, bool value);

} // namespace SyncRecordValues

namespace RecordMapper {

inline constexpr QStringView recordType = u"ClipItem";
inline constexpr std::int64_t schemaVersion = 1;
// What a record lacking "originDevice" reads as.
inline constexpr QStringView unknownDevice = u"unknown-device";

// A new, never saved "ClipItem" record for the clip `syncUUID` in the history zone, with no values.
CloudRecord newRecord(const QString& syncUUID);

// Writes every key of the clip's record from `snapshot` into `record`, which already has its type and
// address (a new record, or one restored from the stored system fields). Keys the record held before
// are overwritten one by one, absent optionals remove theirs, keys of no field are kept; the values
// are sealed again for the record's address. Asset state 9 (unopenable on this device) is written as 1;
// no representations, or ones that do not encode, leave "reps" out. Cannot fail.
void populate(CloudRecord& record, const SyncItemSnapshot& snapshot, const SyncKey& key);

// The snapshot of a fetched record, its sync UUID taken from the record name. otherKind for another
// record type; unopenable when the values do not open; incomplete when "kind", "preview" or
// "contentHash" (texts) or "createdAt" or "updatedAt" (dates) is missing or of another type. Other
// keys take their defaults when missing or of another type; representations that do not decode read
// as none. Never a partial snapshot.
SyncRecordRead<SyncItemSnapshot> snapshot(const CloudRecord& record, const SyncKey& key);

} // namespace RecordMapper

} // namespace tulvo
