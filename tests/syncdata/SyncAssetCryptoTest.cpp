#include "syncdata/SyncAssetCrypto.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace tulvo {
namespace syncassetcryptotest {

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace syncassetcryptotest

using namespace syncassetcryptotest;

TEST(SyncAssetCryptoTest, MakeKeyGivesFreshKeysOfThirtyTwoBytes)
{
    const QByteArray first = SyncAssetCrypto::makeKey();
    const QByteArray second = SyncAssetCrypto::makeKey();
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(second.size(), 32);
    EXPECT_NE(first, second);
}

TEST(SyncAssetCryptoTest, SealedAssetOpensAndIsTwentyEightBytesLonger)
{
    const QByteArray key = SyncAssetCrypto::makeKey();
    for (const QByteArray& plaintext : {QByteArray(), QByteArray("x"), QByteArray(100'000, '\x7f')}) {
        const auto sealed = SyncAssetCrypto::seal(plaintext, key);
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(sealed->size(), plaintext.size() + 28);
        EXPECT_EQ(SyncAssetCrypto::open(*sealed, key), plaintext);
    }
}

TEST(SyncAssetCryptoTest, EverySealingDrawsItsOwnNonce)
{
    const QByteArray key = SyncAssetCrypto::makeKey();
    const QByteArray plaintext("the same image bytes");
    const auto first = SyncAssetCrypto::seal(plaintext, key);
    const auto second = SyncAssetCrypto::seal(plaintext, key);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->left(12), second->left(12));
    EXPECT_NE(*first, *second);
    EXPECT_EQ(SyncAssetCrypto::open(*first, key), plaintext);
    EXPECT_EQ(SyncAssetCrypto::open(*second, key), plaintext);
}

// Other devices read the layout directly: nonce, then ciphertext, then the tag, with no associated data.
TEST(SyncAssetCryptoTest, LayoutIsNonceCiphertextTagOfTheIetfConstruction)
{
    const QByteArray key = SyncAssetCrypto::makeKey();
    const QByteArray plaintext("asset bytes");
    const auto sealed = SyncAssetCrypto::seal(plaintext, key);
    ASSERT_TRUE(sealed.has_value());
    QByteArray decrypted(plaintext.size(), '\0');
    unsigned long long length = 0;
    ASSERT_EQ(crypto_aead_chacha20poly1305_ietf_decrypt(
                  reinterpret_cast<unsigned char*>(decrypted.data()), &length, nullptr, bytes(*sealed) + 12,
                  sealed->size() - 12, nullptr, 0, bytes(*sealed), bytes(key)),
              0);
    EXPECT_EQ(decrypted, plaintext);

    // And a blob another device made opens here.
    const QByteArray nonce(12, '\x05');
    QByteArray foreign = nonce + QByteArray(plaintext.size() + 16, '\0');
    crypto_aead_chacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(foreign.data()) + 12, &length,
                                              bytes(plaintext), plaintext.size(), nullptr, 0, nullptr,
                                              bytes(nonce), bytes(key));
    EXPECT_EQ(SyncAssetCrypto::open(foreign, key), plaintext);
}

TEST(SyncAssetCryptoTest, AlteredBytesOrAnotherKeyFailAuthentication)
{
    const QByteArray key = SyncAssetCrypto::makeKey();
    const auto sealed = SyncAssetCrypto::seal("sealed content", key);
    ASSERT_TRUE(sealed.has_value());
    for (qsizetype i = 0; i < sealed->size(); ++i) {
        QByteArray altered = *sealed;
        altered[i] = char(altered[i] ^ 0x01);
        EXPECT_EQ(SyncAssetCrypto::open(altered, key),
                  std::unexpected(SyncAssetCryptoError::authenticationFailure))
            << "byte " << i;
    }
    EXPECT_EQ(SyncAssetCrypto::open(*sealed, SyncAssetCrypto::makeKey()),
              std::unexpected(SyncAssetCryptoError::authenticationFailure));
}

TEST(SyncAssetCryptoTest, SizesAreCheckedBeforeTheKey)
{
    const QByteArray key = SyncAssetCrypto::makeKey();
    const auto emptySealed = SyncAssetCrypto::seal({}, key);
    ASSERT_TRUE(emptySealed.has_value());
    ASSERT_EQ(emptySealed->size(), 28);
    EXPECT_EQ(SyncAssetCrypto::open(*emptySealed, key), QByteArray());
    EXPECT_EQ(SyncAssetCrypto::open(emptySealed->left(27), key),
              std::unexpected(SyncAssetCryptoError::incorrectParameterSize));
    // A short input is refused for its length even when the key is wrong too.
    EXPECT_EQ(SyncAssetCrypto::open(emptySealed->left(27), key.left(31)),
              std::unexpected(SyncAssetCryptoError::incorrectParameterSize));

    for (const QByteArray& badKey : {QByteArray(), key.left(31), key + 'x'}) {
        EXPECT_EQ(SyncAssetCrypto::seal("content", badKey),
                  std::unexpected(SyncAssetCryptoError::incorrectKeySize));
        EXPECT_EQ(SyncAssetCrypto::open(*emptySealed, badKey),
                  std::unexpected(SyncAssetCryptoError::incorrectKeySize));
    }
}

} // namespace tulvo
