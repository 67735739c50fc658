#include "syncdata/SyncKey.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <new>

namespace tulvo {
namespace synckeytest {

SyncKey keyOfBytes0To31()
{
    QByteArray bytes;
    for (int i = 0; i < 32; ++i)
        bytes.append(char(i));
    return *SyncKey::fromBytes(bytes);
}

// The code of keyOfBytes0To31, worked out apart from this program (Crockford base32 of the bytes, then
// 20 bits of their unkeyed 16-byte BLAKE2b hash).
const QString kCodeOfBytes0To31 =
    QStringLiteral("000G-40R4-0M30-E209-185G-R38E-1W81-24GK-2GAH-C5RR-34D1-P70X-3RFG-YED2");

} // namespace synckeytest

using namespace synckeytest;

TEST(SyncKeyTest, RecoveryCodeHasFourteenGroupsAndReadsBack)
{
    EXPECT_EQ(keyOfBytes0To31().recoveryCode(), kCodeOfBytes0To31);
    EXPECT_EQ(SyncKey::fromBytes(QByteArray(32, '\0'))->recoveryCode(),
              QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-0000-ZW7J"));

    const QRegularExpression format(QStringLiteral("^([0-9A-HJKMNP-TV-Z]{4}-){13}[0-9A-HJKMNP-TV-Z]{4}$"));
    for (int i = 0; i < 20; ++i) {
        const SyncKey key = SyncKey::generate();
        const QString code = key.recoveryCode();
        EXPECT_TRUE(format.match(code).hasMatch()) << code.toStdString();
        const auto read = SyncKey::fromRecoveryCode(code);
        ASSERT_TRUE(read.has_value()) << read.error().message.toStdString();
        EXPECT_EQ(*read, key);
    }
    EXPECT_NE(SyncKey::generate(), SyncKey::generate());
}

TEST(SyncKeyTest, RecoveryCodeIsReadLeniently)
{
    const SyncKey key = keyOfBytes0To31();
    const QString typings[] = {
        kCodeOfBytes0To31.toLower(),
        QString(kCodeOfBytes0To31).replace(u'-', u' '),
        QString(kCodeOfBytes0To31).remove(u'-'),
        QStringLiteral("  ") + QString(kCodeOfBytes0To31).replace(u'-', QStringLiteral(" - ")) +
            QStringLiteral("\n"),
        // O for zero, I and L for one.
        QString(kCodeOfBytes0To31).replace(u'0', u'O').replace(u'1', u'I'),
        QString(kCodeOfBytes0To31).replace(u'0', u'o').replace(u'1', u'l'),
    };
    for (const QString& typed : typings) {
        const auto read = SyncKey::fromRecoveryCode(typed);
        ASSERT_TRUE(read.has_value()) << typed.toStdString();
        EXPECT_EQ(*read, key) << typed.toStdString();
    }
}

TEST(SyncKeyTest, MistypedRecoveryCodeIsRefused)
{
    const QString code = kCodeOfBytes0To31;
    auto replacedAt = [&](qsizetype index, QChar c) { return QString(code).replace(index, 1, c); };
    QString swapped = code;
    std::swap(swapped[5], swapped[6]); // "40R4" typed as "04R4"
    const struct {
        const char* name;
        QString typed;
        SyncKeyError::Kind kind;
    } cases[] = {
        {"empty", QString(), SyncKeyError::Kind::wrongLength},
        {"one digit short", code.chopped(1), SyncKeyError::Kind::wrongLength},
        {"one group short", code.left(code.size() - 5), SyncKeyError::Kind::wrongLength},
        {"one digit more", code + u'0', SyncKeyError::Kind::wrongLength},
        {"U is no digit", replacedAt(0, u'U'), SyncKeyError::Kind::invalidCharacter},
        {"punctuation", replacedAt(3, u'#'), SyncKeyError::Kind::invalidCharacter},
        {"underscore separator", QString(code).replace(u'-', u'_'), SyncKeyError::Kind::invalidCharacter},
        {"one digit changed", replacedAt(0, u'1'), SyncKeyError::Kind::checksumMismatch},
        {"two digits swapped", swapped, SyncKeyError::Kind::checksumMismatch},
        {"check group changed", replacedAt(code.size() - 1, u'3'), SyncKeyError::Kind::checksumMismatch},
        // The last key digit carries one bit of the key and four unused bits, which must stay zero.
        {"unused bits set", replacedAt(63, u'H'), SyncKeyError::Kind::checksumMismatch},
    };
    ASSERT_EQ(code[63], u'G');
    for (const auto& c : cases) {
        const auto read = SyncKey::fromRecoveryCode(c.typed);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error().kind, c.kind) << c.name;
        EXPECT_FALSE(read.error().message.isEmpty()) << c.name;
        // The message may be shown and logged: it never repeats what was typed.
        EXPECT_FALSE(read.error().message.contains(code.left(4))) << c.name;
    }
}

TEST(SyncKeyTest, KeyBytesMustBeThirtyTwo)
{
    for (qsizetype size : {0, 31, 33}) {
        const auto key = SyncKey::fromBytes(QByteArray(size, 'k'));
        ASSERT_FALSE(key.has_value()) << size;
        EXPECT_EQ(key.error().kind, SyncKeyError::Kind::wrongLength);
    }
    const auto key = SyncKey::fromBytes(QByteArray(32, 'k'));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(std::ranges::all_of(key->bytes(), [](unsigned char b) { return b == 'k'; }));
}

TEST(SyncKeyTest, StoredTextIsTheBase64OfTheBytesAndReadsBack)
{
    // The form keys already in users' keyrings have.
    EXPECT_EQ(keyOfBytes0To31().storedText(), u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="_qs);
    EXPECT_EQ(SyncKey::fromStoredText(u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="_qs), keyOfBytes0To31());
    const SyncKey fresh = SyncKey::generate();
    EXPECT_EQ(SyncKey::fromStoredText(fresh.storedText()), fresh);

    const std::pair<const char*, QString> refused[] = {
        {"empty", QString()},
        {"not base64", u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8#"_qs},
        {"31 bytes", QString::fromLatin1(QByteArray(31, 'k').toBase64())},
        {"33 bytes", QString::fromLatin1(QByteArray(33, 'k').toBase64())},
        {"a full-width letter", u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh\uFF21="_qs},
        {"a recovery code", kCodeOfBytes0To31},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SyncKey::fromStoredText(text));
    }
}

TEST(SyncKeyTest, DroppedKeyLeavesNoBytesBehind)
{
    alignas(SyncKey) unsigned char storage[sizeof(SyncKey)];
    auto* key = new (storage) SyncKey(*SyncKey::fromBytes(QByteArray(32, '\xA5')));
    ASSERT_TRUE(std::ranges::count(storage, 0xA5) >= 32);
    key->~SyncKey();
    EXPECT_EQ(std::ranges::count(storage, 0xA5), 0);
}

} // namespace tulvo
