#include "syncdata/SyncRecordSealing.h"

#include "syncdata/SyncKey.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <sodium.h>

namespace tulvo {
namespace syncrecordsealingtest {

const SyncRecordAddress kAddress{QStringLiteral("history"), QStringLiteral("ClipItem"),
                                 QStringLiteral("5D0C2B8E-7A41-4F3E-9B6D-0A1C2E3F4B5A")};

QJsonObject clipValues()
{
    return QJsonObject{{"preview", "hello"},
                       {"byteSize", 5},
                       {"isSnippet", 0},
                       {"assetKey", "S2V5IG9mIHRoZSBjbGlw"},
                       {"reps", QJsonArray{QJsonObject{{"uti", "public.utf8-plain-text"}}}},
                       {"title", "caf\u00e9 \U0001F600"}};
}

// A blob sealed with libsodium directly, as another device would make it.
QByteArray sealedBySodium(const QByteArray& plaintext, const QByteArray& associated, const SyncKey& key)
{
    QByteArray blob(24 + plaintext.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    randombytes_buf(out, 24);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        out + 24, &length, reinterpret_cast<const unsigned char*>(plaintext.constData()), plaintext.size(),
        reinterpret_cast<const unsigned char*>(associated.constData()), associated.size(), nullptr, out,
        key.bytes().data());
    return blob;
}

} // namespace syncrecordsealingtest

using namespace syncrecordsealingtest;

TEST(SyncRecordSealingTest, SealedValuesOpenForTheirRecord)
{
    const SyncKey key = SyncKey::generate();
    for (const QJsonObject& values : {clipValues(), QJsonObject()}) {
        const QByteArray sealed = SyncRecordSealing::seal(values, kAddress, key);
        EXPECT_EQ(sealed.size(), QJsonDocument(values).toJson(QJsonDocument::Compact).size() + 40);
        EXPECT_FALSE(sealed.contains("hello"));
        EXPECT_EQ(SyncRecordSealing::open(sealed, kAddress, key), values);
    }
    // A fresh nonce every time.
    EXPECT_NE(SyncRecordSealing::seal(clipValues(), kAddress, key).left(24),
              SyncRecordSealing::seal(clipValues(), kAddress, key).left(24));
}

// Other devices open the blob with the same construction: nonce first, the record's address as
// associated data.
TEST(SyncRecordSealingTest, BlobIsXChaChaWithTheRecordAddressAsAssociatedData)
{
    EXPECT_EQ(kAddress.associatedData(), QByteArray("history|ClipItem|5D0C2B8E-7A41-4F3E-9B6D-0A1C2E3F4B5A"));
    EXPECT_EQ((SyncRecordAddress{u"z\u00f6ne"_qs, "T", "n"}.associatedData()), QByteArray("z\xc3\xb6ne|T|n"));

    const SyncKey key = SyncKey::generate();
    const QByteArray sealed = SyncRecordSealing::seal(clipValues(), kAddress, key);
    const QByteArray associated = kAddress.associatedData();
    QByteArray plaintext(sealed.size() - 40, '\0');
    unsigned long long length = 0;
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(
                  reinterpret_cast<unsigned char*>(plaintext.data()), &length, nullptr,
                  reinterpret_cast<const unsigned char*>(sealed.constData()) + 24, sealed.size() - 24,
                  reinterpret_cast<const unsigned char*>(associated.constData()), associated.size(),
                  reinterpret_cast<const unsigned char*>(sealed.constData()), key.bytes().data()),
              0);
    EXPECT_EQ(QJsonDocument::fromJson(plaintext).object(), clipValues());

    const QByteArray foreign =
        sealedBySodium(QJsonDocument(clipValues()).toJson(QJsonDocument::Compact), associated, key);
    EXPECT_EQ(SyncRecordSealing::open(foreign, kAddress, key), clipValues());
}

TEST(SyncRecordSealingTest, BlobOfAnotherRecordOrKeyIsRefused)
{
    const SyncKey key = SyncKey::generate();
    const QByteArray sealed = SyncRecordSealing::seal(clipValues(), kAddress, key);
    const struct {
        const char* name;
        SyncRecordAddress address;
    } others[] = {
        {"other name", {kAddress.zone, kAddress.recordType, "5D0C2B8E-7A41-4F3E-9B6D-0A1C2E3F4B5B"}},
        {"other type", {kAddress.zone, "SyncCategory", kAddress.recordName}},
        {"other zone", {"assets", kAddress.recordType, kAddress.recordName}},
        {"name in other case", {kAddress.zone, kAddress.recordType, kAddress.recordName.toLower()}},
    };
    for (const auto& other : others)
        EXPECT_EQ(SyncRecordSealing::open(sealed, other.address, key),
                  std::unexpected(SyncSealingError::authenticationFailed))
            << other.name;
    EXPECT_EQ(SyncRecordSealing::open(sealed, kAddress, SyncKey::generate()),
              std::unexpected(SyncSealingError::authenticationFailed));
}

TEST(SyncRecordSealingTest, AlteredOrShortBlobIsRefused)
{
    const SyncKey key = SyncKey::generate();
    const QByteArray sealed = SyncRecordSealing::seal(clipValues(), kAddress, key);
    // A byte of the nonce, of the ciphertext and of the tag.
    for (qsizetype index :
         {qsizetype(0), qsizetype(23), qsizetype(24), sealed.size() / 2, sealed.size() - 1}) {
        QByteArray altered = sealed;
        altered[index] = char(altered[index] ^ 0x80);
        EXPECT_EQ(SyncRecordSealing::open(altered, kAddress, key),
                  std::unexpected(SyncSealingError::authenticationFailed))
            << "byte " << index;
    }
    EXPECT_EQ(SyncRecordSealing::open(sealed.left(sealed.size() - 1), kAddress, key),
              std::unexpected(SyncSealingError::authenticationFailed));
    EXPECT_EQ(SyncRecordSealing::open(sealed.left(39), kAddress, key),
              std::unexpected(SyncSealingError::malformed));
    EXPECT_EQ(SyncRecordSealing::open({}, kAddress, key), std::unexpected(SyncSealingError::malformed));
    EXPECT_EQ(SyncRecordSealing::open(QByteArray(40, '\0'), kAddress, key),
              std::unexpected(SyncSealingError::authenticationFailed));
}

TEST(SyncRecordSealingTest, OpenedValuesThatAreNoObjectAreRefused)
{
    const SyncKey key = SyncKey::generate();
    for (const QByteArray& plaintext : {QByteArray("[1,2]"), QByteArray("not json"), QByteArray()}) {
        const QByteArray sealed = sealedBySodium(plaintext, kAddress.associatedData(), key);
        EXPECT_EQ(SyncRecordSealing::open(sealed, kAddress, key),
                  std::unexpected(SyncSealingError::notAnObject))
            << plaintext.toStdString();
    }
}

} // namespace tulvo
