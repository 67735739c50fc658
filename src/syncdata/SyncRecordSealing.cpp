#include "syncdata/SyncRecordSealing.h"

#include "syncdata/SodiumRuntime.h"
#include "syncdata/SyncKey.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <sodium.h>

namespace tulvo {

static_assert(SyncRecordSealing::nonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(SyncRecordSealing::tagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(SyncKey::byteCount == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

QByteArray SyncRecordAddress::associatedData() const
{
    return (zone + u'|' + recordType + u'|' + recordName).toUtf8();
}

namespace SyncRecordSealing {

namespace {

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytesOf(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// The plain values do not outlive their use in this process's memory.
void wipe(QByteArray& data)
{
    if (!data.isEmpty()) sodium_memzero(data.data(), std::size_t(data.size()));
}

} // namespace

QByteArray seal(const QJsonObject& values, const SyncRecordAddress& address, const SyncKey& key)
{
    sodium::ensureInitialized();
    QByteArray plaintext = QJsonDocument(values).toJson(QJsonDocument::Compact);
    const QByteArray associated = address.associatedData();
    QByteArray sealed(plaintext.size() + overheadBytes, Qt::Uninitialized);
    unsigned char* nonce = bytesOf(sealed);
    randombytes_buf(nonce, nonceBytes);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceBytes, &written, bytesOf(plaintext), static_cast<unsigned long long>(plaintext.size()),
        bytesOf(associated), static_cast<unsigned long long>(associated.size()), nullptr, nonce,
        key.bytes().data());
    wipe(plaintext);
    return sealed;
}

std::expected<QJsonObject, SyncSealingError> open(const QByteArray& sealed, const SyncRecordAddress& address,
                                                  const SyncKey& key)
{
    if (sealed.size() < overheadBytes) return std::unexpected(SyncSealingError::malformed);
    sodium::ensureInitialized();
    const QByteArray associated = address.associatedData();
    QByteArray plaintext(sealed.size() - overheadBytes, Qt::Uninitialized);
    const unsigned char* nonce = bytesOf(sealed);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            bytesOf(plaintext), &written, nullptr, nonce + nonceBytes,
            static_cast<unsigned long long>(sealed.size() - nonceBytes), bytesOf(associated),
            static_cast<unsigned long long>(associated.size()), nonce, key.bytes().data()) != 0)
        return std::unexpected(SyncSealingError::authenticationFailed);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(plaintext, &parseError);
    wipe(plaintext);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(SyncSealingError::notAnObject);
    return document.object();
}

} // namespace SyncRecordSealing

} // namespace tulvo
