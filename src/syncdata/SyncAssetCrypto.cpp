#include "syncdata/SyncAssetCrypto.h"

#include "syncdata/SodiumRuntime.h"

#include <sodium.h>

namespace tulvo::SyncAssetCrypto {

static_assert(keyBytes == crypto_aead_chacha20poly1305_ietf_KEYBYTES);
static_assert(nonceBytes == crypto_aead_chacha20poly1305_ietf_NPUBBYTES);
static_assert(tagBytes == crypto_aead_chacha20poly1305_ietf_ABYTES);

namespace {

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytesOf(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

} // namespace

QByteArray makeKey()
{
    sodium::ensureInitialized();
    QByteArray key(keyBytes, Qt::Uninitialized);
    randombytes_buf(bytesOf(key), static_cast<std::size_t>(key.size()));
    return key;
}

std::expected<QByteArray, SyncAssetCryptoError> seal(const QByteArray& plaintext, const QByteArray& key)
{
    if (key.size() != keyBytes) return std::unexpected(SyncAssetCryptoError::incorrectKeySize);
    sodium::ensureInitialized();
    QByteArray sealed(plaintext.size() + overheadBytes, Qt::Uninitialized);
    unsigned char* nonce = bytesOf(sealed);
    randombytes_buf(nonce, nonceBytes);
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(nonce + nonceBytes, &written, bytesOf(plaintext),
                                              static_cast<unsigned long long>(plaintext.size()), nullptr, 0,
                                              nullptr, nonce, bytesOf(key));
    return sealed;
}

std::expected<QByteArray, SyncAssetCryptoError> open(const QByteArray& sealed, const QByteArray& key)
{
    if (sealed.size() < overheadBytes) return std::unexpected(SyncAssetCryptoError::incorrectParameterSize);
    if (key.size() != keyBytes) return std::unexpected(SyncAssetCryptoError::incorrectKeySize);
    sodium::ensureInitialized();
    QByteArray plaintext(sealed.size() - overheadBytes, Qt::Uninitialized);
    unsigned long long written = 0;
    const unsigned char* nonce = bytesOf(sealed);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(bytesOf(plaintext), &written, nullptr, nonce + nonceBytes,
                                                  static_cast<unsigned long long>(sealed.size() - nonceBytes),
                                                  nullptr, 0, nonce, bytesOf(key)) != 0)
        return std::unexpected(SyncAssetCryptoError::authenticationFailure);
    return plaintext;
}

} // namespace tulvo::SyncAssetCrypto
