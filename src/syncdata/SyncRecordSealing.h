#pragma once

// End-to-end sealing of a cloud record's encrypted values. The values (one JSON object) become one
// blob: a 24-byte random nonce ‖ ciphertext ‖ 16-byte tag, XChaCha20-Poly1305 under the account's sync
// key, with the record's address (zone + "|" + record type + "|" + record name, UTF-8) as associated
// data, so a blob moved to another record does not open. Pure apart from the random source.

#include "core/NameTable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>

namespace tulvo {

class SyncKey;

enum class SyncSealingError {
    malformed,            // too short to be a sealed blob
    authenticationFailed, // another key, another record's address, or altered bytes
    notAnObject,          // opened, but the values are not a JSON object
};

inline constexpr auto kSyncSealingErrorNames = makeNameTable<SyncSealingError>({
    {SyncSealingError::malformed, u"malformed"},
    {SyncSealingError::authenticationFailed, u"authenticationFailed"},
    {SyncSealingError::notAnObject, u"notAnObject"},
});
constexpr const auto& nameTable(std::type_identity<SyncSealingError>)
{
    return kSyncSealingErrorNames;
}

// The record a blob belongs to; its text is the associated data.
struct SyncRecordAddress {
    QString zone;
    QString recordType;
    QString recordName;

    bool operator==(const SyncRecordAddress&) const = default;

    // zone + "|" + recordType + "|" + recordName, UTF-8.
    QByteArray associatedData() const;
};

namespace SyncRecordSealing {

inline constexpr qsizetype nonceBytes = 24;
inline constexpr qsizetype tagBytes = 16;
inline constexpr qsizetype overheadBytes = nonceBytes + tagBytes;

// `values` sealed for the record at `address`.
QByteArray seal(const QJsonObject& values, const SyncRecordAddress& address, const SyncKey& key);

// The values of a blob sealed for `address` under `key`.
std::expected<QJsonObject, SyncSealingError> open(const QByteArray& sealed, const SyncRecordAddress& address,
                                                  const SyncKey& key);

} // namespace SyncRecordSealing

} // namespace tulvo
