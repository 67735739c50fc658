#include "portability/HistoryArchiveCrypto.h"

#include "fakes/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace tulvo {
namespace {

namespace AE = HistoryArchiveCrypto;
using Kind = AE::Error::Kind;

constexpr qsizetype kMiB = 1'048'576;
constexpr qsizetype kRecordHeader = 4;

QByteArray pseudoRandomBytes(qsizetype length, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(length, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

mode_t permissions(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

quint32 uint32At(const QByteArray& bytes, qsizetype offset)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData() + offset);
    return (quint32{data[0]} << 24) | (quint32{data[1]} << 16) | (quint32{data[2]} << 8) | quint32{data[3]};
}

void setUInt32At(QByteArray& bytes, qsizetype offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

QByteArray uint32Bytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    setUInt32At(bytes, 0, value);
    return bytes;
}

// A scratch folder for the files of one test.
class HistoryArchiveCryptoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }

    QString path(const char* name) const { return scratch.filePath(QString::fromLatin1(name)); }

    // Seals `plain` with `password` and returns the sealed bytes.
    QByteArray sealBytes(const QByteArray& plain, QStringView password)
    {
        const QString source = path("seal-source");
        const QString sealed = path("seal-result");
        EXPECT_TRUE(writeFile(source, plain));
        const auto result = AE::encrypt(source, sealed, password);
        EXPECT_TRUE(result.has_value()) << (result ? 0 : static_cast<int>(result.error().kind));
        return readFile(sealed).value_or(QByteArray());
    }

    // Opens the sealed `bytes`; the destination's content (nothing when it was never made) and the
    // outcome.
    std::pair<std::expected<void, AE::Error>, std::optional<QByteArray>> openBytes(const QByteArray& bytes,
                                                                                   QStringView password)
    {
        const QString source = path("open-source");
        const QString plain = path("open-result");
        QFile::remove(plain);
        EXPECT_TRUE(writeFile(source, bytes));
        auto result = AE::decrypt(source, plain, password);
        return {std::move(result), readFile(plain)};
    }

    QTemporaryDir scratch;
};

TEST(ArchiveKeyDerivation, MatchesPublishedPbkdf2Sha256Vectors)
{
    struct Case {
        const char* password;
        const char* salt;
        std::uint32_t iterations;
        const char* keyHex;
    };
    // The first 32 bytes of the RFC 7914 vector (PBKDF2's first block), and the widely published
    // SHA-256 counterparts of the RFC 6070 vectors.
    const Case cases[] = {
        {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AE::deriveKey(c.password, c.salt, c.iterations).toHex(), QByteArray(c.keyHex))
            << c.password << " / " << c.iterations;
    }
    // A stored count of 0 means one round, like 1.
    EXPECT_EQ(AE::deriveKey("password", "salt", 0), AE::deriveKey("password", "salt", 1));
    EXPECT_EQ(AE::deriveKey("", "salt", 1).size(), AE::keyLength);
}

TEST_F(HistoryArchiveCryptoTest, AnEmptySourceSealsToTheBareHeader)
{
    const QByteArray sealed = sealBytes({}, u"secret");
    ASSERT_EQ(sealed.size(), 29);
    EXPECT_EQ(sealed.left(8), QByteArray("TULVOEN1"));
    EXPECT_EQ(sealed.at(8), 1);
    EXPECT_EQ(sealed.mid(25, 4), QByteArray::fromHex("00033450"));
    EXPECT_EQ(permissions(path("seal-result")), 0600u);

    // No chunk, nothing to authenticate: any password opens it to an empty file.
    for (const QStringView password : {u"secret", u"wrong"}) {
        const auto [result, plain] = openBytes(sealed, password);
        EXPECT_TRUE(result.has_value());
        EXPECT_EQ(plain, QByteArray());
    }
}

TEST_F(HistoryArchiveCryptoTest, ChunksAreAtMostOneMebibyteAndTheFileHasTheExactLength)
{
    const QByteArray plain = pseudoRandomBytes(kMiB + 1, 1);
    const QByteArray sealed = sealBytes(plain, u"secret");
    ASSERT_EQ(sealed.size(), 1'048'670);
    EXPECT_EQ(uint32At(sealed, 29), 1'048'604u);
    EXPECT_EQ(uint32At(sealed, 29 + 4 + 1'048'604), 29u);

    const auto [result, opened] = openBytes(sealed, u"secret");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(opened, plain);
}

TEST_F(HistoryArchiveCryptoTest, EverySealingIsDifferentAndOpensToTheSameContent)
{
    const QByteArray plain = pseudoRandomBytes(5000, 2);
    const QByteArray first = sealBytes(plain, u"secret");
    const QByteArray second = sealBytes(plain, u"secret");
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first.mid(9, 16), second.mid(9, 16)) << "the salt must be new";
    EXPECT_NE(first.mid(33, 12), second.mid(33, 12)) << "the nonce must be new";
    EXPECT_EQ(openBytes(first, u"secret").second, plain);
    EXPECT_EQ(openBytes(second, u"secret").second, plain);
}

TEST_F(HistoryArchiveCryptoTest, PasswordsAreTheirExactUtf8Bytes)
{
    const QByteArray plain("a small archive");
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    const QByteArray sealed = sealBytes(plain, precomposed);

    const auto [wrong, nothing] = openBytes(sealed, decomposed);
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, Kind::authenticationFailed);
    EXPECT_TRUE(wrong.error().isCipherError());
    EXPECT_EQ(nothing, QByteArray()) << "the destination exists and holds nothing";

    EXPECT_EQ(openBytes(sealed, precomposed).second, plain);
    // The empty password is the caller's to refuse; sealing takes it as given.
    EXPECT_EQ(openBytes(sealBytes(plain, u""), u"").second, plain);
}

// Three records: two full chunks and one of 100 bytes, with their offsets in the sealed file.
class SealedRecordsTest : public HistoryArchiveCryptoTest {
protected:
    static constexpr qsizetype kHeader = 29;
    static constexpr qsizetype kFullRecord = kRecordHeader + kMiB + 28;
    static constexpr qsizetype kRecord0 = kHeader;
    static constexpr qsizetype kRecord1 = kRecord0 + kFullRecord;
    static constexpr qsizetype kRecord2 = kRecord1 + kFullRecord;

    static void SetUpTestSuite()
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        m_plain = new QByteArray(pseudoRandomBytes(2 * kMiB + 100, 3));
        const QString source = folder.filePath(QStringLiteral("plain"));
        ASSERT_TRUE(writeFile(source, *m_plain));
        for (QByteArray** sealed : {&m_sealed, &m_other}) {
            const QString destination = folder.filePath(QStringLiteral("sealed"));
            ASSERT_TRUE(AE::encrypt(source, destination, u"secret").has_value());
            *sealed = new QByteArray(readFile(destination).value());
        }
        ASSERT_EQ(m_sealed->size(), kRecord2 + kRecordHeader + 128);
    }

    static void TearDownTestSuite()
    {
        for (QByteArray** bytes : {&m_plain, &m_sealed, &m_other}) {
            delete *bytes;
            *bytes = nullptr;
        }
    }

    static QByteArray record(const QByteArray& sealed, int index)
    {
        const qsizetype offsets[] = {kRecord0, kRecord1, kRecord2};
        const qsizetype start = offsets[index];
        return sealed.mid(start, kRecordHeader + uint32At(sealed, start));
    }

    static inline QByteArray* m_plain = nullptr;
    static inline QByteArray* m_sealed = nullptr;
    // The same plain file sealed a second time with the same password.
    static inline QByteArray* m_other = nullptr;
};

TEST_F(SealedRecordsTest, DamagedRecordsAreRefusedAfterThePlaintextBeforeThem)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
        std::optional<Kind> failure; // nothing: opens
        qsizetype plaintextWritten;
    };
    const auto flip = [](qsizetype offset) {
        return [offset](QByteArray bytes) {
            bytes[offset] = static_cast<char>(bytes.at(offset) ^ 0x01);
            return bytes;
        };
    };
    const Case cases[] = {
        {"a ciphertext byte of chunk 1 altered", flip(kRecord1 + kRecordHeader + 12 + 500),
         Kind::authenticationFailed, kMiB},
        {"a nonce byte of chunk 0 altered", flip(kRecord0 + kRecordHeader), Kind::authenticationFailed, 0},
        {"a tag byte of the last chunk altered", flip(kRecord2 + kRecordHeader + 127),
         Kind::authenticationFailed, 2 * kMiB},
        {"records 0 and 1 exchanged",
         [](const QByteArray& s) { return s.left(kHeader) + record(s, 1) + record(s, 0) + record(s, 2); },
         Kind::authenticationFailed, 0},
        {"record 0 repeated",
         [](const QByteArray& s) {
             return s.left(kHeader) + record(s, 0) + record(s, 0) + record(s, 1) + record(s, 2);
         },
         Kind::authenticationFailed, kMiB},
        {"record 1 taken from another sealing",
         [](const QByteArray& s) {
             return s.left(kHeader) + record(s, 0) + record(*m_other, 1) + record(s, 2);
         },
         Kind::authenticationFailed, kMiB},
        {"the salt altered", flip(9), Kind::authenticationFailed, 0},
        {"the iteration count altered",
         [](QByteArray s) {
             setUInt32At(s, 25, 1);
             return s;
         },
         Kind::authenticationFailed, 0},
        {"the last record removed", [](const QByteArray& s) { return s.left(kRecord2); }, std::nullopt,
         2 * kMiB},
        {"the version byte changed",
         [](QByteArray s) {
             s[8] = 7;
             return s;
         },
         std::nullopt, 2 * kMiB + 100},
        {"the file cut inside the last box", [](const QByteArray& s) { return s.left(s.size() - 1); },
         Kind::malformed, 2 * kMiB},
        {"the file cut inside a length field", [](const QByteArray& s) { return s.left(kRecord2 + 2); },
         Kind::malformed, 2 * kMiB},
        {"a record of length 0 appended", [](const QByteArray& s) { return s + uint32Bytes(0); },
         Kind::invalidBoxSize, 2 * kMiB + 100},
        {"a record of 27 bytes appended",
         [](const QByteArray& s) { return s + uint32Bytes(27) + QByteArray(27, 'x'); }, Kind::invalidBoxSize,
         2 * kMiB + 100},
        {"a length above the largest box",
         [](QByteArray s) {
             setUInt32At(s, kRecord2, 0xffffffffu);
             return s;
         },
         Kind::malformed, 2 * kMiB},
        {"a length one above the largest box",
         [](const QByteArray& s) {
             return s.left(kRecord2) + uint32Bytes(AE::maxBoxLength + 1) +
                    QByteArray(AE::maxBoxLength + 1, 'x');
         },
         Kind::malformed, 2 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, opened] = openBytes(c.damage(*m_sealed), u"secret");
        if (c.failure) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().kind, *c.failure);
        } else {
            EXPECT_TRUE(result.has_value());
        }
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->size(), c.plaintextWritten);
        EXPECT_TRUE(*opened == m_plain->left(c.plaintextWritten));
    }
}

TEST_F(SealedRecordsTest, AWrongPasswordFailsAtTheFirstChunkAndWritesNothing)
{
    const auto [result, opened] = openBytes(*m_sealed, u"Secret");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::authenticationFailed);
    EXPECT_EQ(opened, QByteArray());
}

TEST_F(SealedRecordsTest, ABrokenHeaderIsMalformedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray wrongMagic = *m_sealed;
    wrongMagic[7] = '2';
    QByteArray tooManyIterations = *m_sealed;
    setUInt32At(tooManyIterations, 25, AE::maxIterations + 1);
    QByteArray mostIterations = *m_sealed;
    setUInt32At(mostIterations, 25, 0xffffffffu);
    const Case cases[] = {
        {"cut to 8 bytes", m_sealed->left(8)},
        {"cut to 20 bytes", m_sealed->left(20)},
        {"cut to 28 bytes", m_sealed->left(28)},
        {"another magic", wrongMagic},
        {"an iteration count above the cap", tooManyIterations},
        {"the largest iteration count", mostIterations},
        {"a plain ZIP archive", QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, opened] = openBytes(c.bytes, u"secret");
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::malformed);
        EXPECT_FALSE(result.error().isCipherError());
        EXPECT_FALSE(opened.has_value()) << "no destination is made for a file that is not sealed";
    }
}

TEST_F(HistoryArchiveCryptoTest, OnlyFilesBeginningWithTheMagicAreSealed)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // nothing: no file at all
        bool sealed;
    };
    const Case cases[] = {
        {"the magic alone", QByteArray("TULVOEN1"), true},
        {"the magic and more", QByteArray("TULVOEN1 and anything"), true},
        {"seven bytes of the magic", QByteArray("TULVOEN"), false},
        {"an empty file", QByteArray(), false},
        {"a plain ZIP archive", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8), false},
        {"another magic", QByteArray("TULVOEN2xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), false},
        {"no file", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("probe");
        QFile::remove(file);
        if (c.bytes) {
            ASSERT_TRUE(writeFile(file, *c.bytes));
        }
        EXPECT_EQ(AE::isEncrypted(file), c.sealed);
    }
    EXPECT_FALSE(AE::isEncrypted(scratch.path())) << "a folder";
}

TEST_F(HistoryArchiveCryptoTest, FilesThatCannotBeReadOrWrittenAreReportedApart)
{
    const QString source = path("plain");
    ASSERT_TRUE(writeFile(source, "some archive bytes"));
    const QString sealed = path("sealed");
    ASSERT_TRUE(AE::encrypt(source, sealed, u"pw").has_value());
    const QString missing = path("missing");
    const QString noFolder = path("no-such-folder/file");

    const std::pair<const char*, std::expected<void, AE::Error>> malformed[] = {
        {"seal a missing source", AE::encrypt(missing, path("out1"), u"pw")},
        {"seal a folder", AE::encrypt(scratch.path(), path("out2"), u"pw")},
        {"seal into a missing folder", AE::encrypt(source, noFolder, u"pw")},
        {"open a missing source", AE::decrypt(missing, path("out3"), u"pw")},
        {"open into a missing folder", AE::decrypt(sealed, noFolder, u"pw")},
    };
    for (const auto& [name, result] : malformed) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::malformed);
    }

    // A full disk while writing is the file system's failure, with its errno.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const auto& result : {AE::encrypt(source, QStringLiteral("/dev/full"), u"pw"),
                               AE::decrypt(sealed, QStringLiteral("/dev/full"), u"pw")}) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), (AE::Error{Kind::writeFailed, ENOSPC}));
    }
}

TEST_F(HistoryArchiveCryptoTest, AStopRequestEndsTheWorkBetweenChunks)
{
    const QString source = path("plain");
    ASSERT_TRUE(writeFile(source, "some archive bytes"));
    const QString sealed = path("sealed");
    ASSERT_TRUE(AE::encrypt(source, sealed, u"pw").has_value());

    std::stop_source stop;
    stop.request_stop();
    const auto sealing = AE::encrypt(source, path("cancelled-seal"), u"pw", stop.get_token());
    const auto opening = AE::decrypt(sealed, path("cancelled-open"), u"pw", stop.get_token());
    for (const auto& result : {sealing, opening}) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::cancelled);
    }
    EXPECT_EQ(readFile(path("cancelled-open")).value_or("absent"), QByteArray("absent"));
}

// The private copies live under XDG_RUNTIME_DIR, pointed at a scratch folder here so the test sees
// everything that is left behind.
class PrivateCopyTest : public HistoryArchiveCryptoTest {
protected:
    void SetUp() override
    {
        HistoryArchiveCryptoTest::SetUp();
        saved = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? std::optional(qgetenv("XDG_RUNTIME_DIR"))
                                                             : std::nullopt;
        runtime = path("runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    void TearDown() override
    {
        if (saved) {
            qputenv("XDG_RUNTIME_DIR", *saved);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }

    QStringList leftBehind() const
    {
        return QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString runtime;
    std::optional<QByteArray> saved;
};

TEST_F(PrivateCopyTest, ASealedFileOpensIntoAPrivateCopyThatGoesAwayWithIt)
{
    const QByteArray plain = pseudoRandomBytes(70'000, 4);
    const QString sealed = path("sealed");
    ASSERT_TRUE(writeFile(sealed, sealBytes(plain, u"secret")));
    {
        auto copy = AE::decryptToPrivateCopy(sealed, u"secret");
        ASSERT_TRUE(copy.has_value());
        const QFileInfo file(copy->path());
        EXPECT_TRUE(file.fileName().contains(QRegularExpression(QStringLiteral(
            "^tulvo-decrypt-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tulvo$"))))
            << file.fileName().toStdString();
        EXPECT_EQ(QFileInfo(file.path()).path(), runtime);
        EXPECT_EQ(permissions(file.path()), 0700u);
        EXPECT_EQ(permissions(copy->path()), 0600u);
        EXPECT_EQ(readFile(copy->path()), plain);

        // Moving hands the copy over without removing it.
        AE::PlaintextFile moved = std::move(*copy);
        EXPECT_EQ(readFile(moved.path()), plain);
        EXPECT_EQ(leftBehind().size(), 1);
    }
    EXPECT_TRUE(leftBehind().isEmpty());
}

TEST_F(PrivateCopyTest, NothingIsLeftBehindWhenOpeningFails)
{
    const QByteArray plain = pseudoRandomBytes(3 * 70'000, 5);
    const QByteArray sealed = sealBytes(plain, u"secret");
    const QString file = path("sealed");
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringView password;
        Kind failure;
    };
    const Case cases[] = {
        {"wrong password", sealed, u"wrong", Kind::authenticationFailed},
        {"cut inside the box", sealed.left(sealed.size() - 10), u"secret", Kind::malformed},
        {"cut inside the header", sealed.left(12), u"secret", Kind::malformed},
        {"not sealed", QByteArray("PK\x03\x04", 4), u"secret", Kind::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(file, c.bytes));
        const auto copy = AE::decryptToPrivateCopy(file, c.password);
        ASSERT_FALSE(copy.has_value());
        EXPECT_EQ(copy.error().kind, c.failure);
        EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(u' ').toStdString();
    }
}

TEST_F(PrivateCopyTest, PlaintextFilesAreCreatedEmptyAndPrivateUnderPlainNames)
{
    {
        auto file = AE::PlaintextFile::create(u"tulvo-export-x.tulvo");
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(readFile(file->path()), QByteArray());
        EXPECT_EQ(permissions(file->path()), 0600u);
        file->remove();
        EXPECT_TRUE(file->path().isEmpty());
        EXPECT_TRUE(leftBehind().isEmpty());
    }
    for (const QStringView name : {u"", u".", u"..", u"../escape", u"a/b"}) {
        const auto file = AE::PlaintextFile::create(name);
        ASSERT_FALSE(file.has_value()) << name.toString().toStdString();
        EXPECT_EQ(file.error(), EINVAL);
    }
    EXPECT_TRUE(leftBehind().isEmpty());
}

} // namespace
} // namespace tulvo
