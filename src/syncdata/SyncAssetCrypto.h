#pragma once

// The sealing of a clip's asset under the clip's own 256-bit key. A sealed asset is nonce (12 random
// bytes) ‖ ciphertext (as long as the plaintext) ‖ tag (16 bytes), ChaCha20-Poly1305 in its IETF form
// with no associated data; whoever reads the clip's record holds the key. Pure apart from the random
// source; any thread.

#include "core/NameTable.h"

#include <QByteArray>

#include <expected>

namespace tulvo {

enum class SyncAssetCryptoError {
    incorrectParameterSize, // fewer bytes than a nonce and a tag
    incorrectKeySize,       // the key is not exactly 32 bytes
    authenticationFailure,  // another key, or bytes altered after sealing
};

inline constexpr auto kSyncAssetCryptoErrorNames = makeNameTable<SyncAssetCryptoError>({
    {SyncAssetCryptoError::incorrectParameterSize, u"incorrectParameterSize"},
    {SyncAssetCryptoError::incorrectKeySize, u"incorrectKeySize"},
    {SyncAssetCryptoError::authenticationFailure, u"authenticationFailure"},
});
constexpr const auto& nameTable(std::type_identity<SyncAssetCryptoError>)
{
    return kSyncAssetCryptoErrorNames;
}

namespace SyncAssetCrypto {

inline constexpr qsizetype keyBytes = 32;
inline constexpr qsizetype nonceBytes = 12;
inline constexpr qsizetype tagBytes = 16;
// A sealed asset is always this much longer than its plaintext.
inline constexpr qsizetype overheadBytes = nonceBytes + tagBytes;

// A new random key from the system's secure generator.
QByteArray makeKey();

// `plaintext` sealed under `key` with a fresh nonce.
std::expected<QByteArray, SyncAssetCryptoError> seal(const QByteArray& plaintext, const QByteArray& key);

// The plaintext of `sealed` once its tag checks out. The length is checked before the key is used.
std::expected<QByteArray, SyncAssetCryptoError> open(const QByteArray& sealed, const QByteArray& key);

} // namespace SyncAssetCrypto

} // namespace tulvo
