#include "syncdata/SyncKey.h"

#include "syncdata/SodiumRuntime.h"

#include <sodium.h>

#include <cstdint>
#include <vector>

namespace tulvo {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr qsizetype kKeyDigits = 52; // 256 bits in 5-bit digits, the last 4 bits zero
constexpr qsizetype kChecksumDigits = 4;
constexpr qsizetype kGroupLength = 4;
static_assert(kKeyDigits + kChecksumDigits == SyncKey::recoveryCodeDigits);

// The value of one typed character, or -1. Crockford's reading: letter case does not count, I and L are
// one, O is zero, U is no digit.
int digitValue(QChar typed)
{
    const char16_t c = QChar::toUpper(typed.unicode());
    if (c == u'I' || c == u'L') return 1;
    if (c == u'O') return 0;
    for (int value = 0; value < 32; ++value)
        if (kDigits[value] == c) return value;
    return -1;
}

// 20 bits of a hash of the key, as four digits: a mistyped code is caught, a lucky one nearly never.
std::uint32_t checksumOf(std::span<const unsigned char, SyncKey::byteCount> key)
{
    sodium::ensureInitialized();
    unsigned char hash[crypto_generichash_BYTES_MIN];
    crypto_generichash(hash, sizeof hash, key.data(), key.size(), nullptr, 0);
    return (std::uint32_t{hash[0]} << 12) | (std::uint32_t{hash[1]} << 4) | (std::uint32_t{hash[2]} >> 4);
}

SyncKeyError error(SyncKeyError::Kind kind, QString message)
{
    return {kind, std::move(message)};
}

} // namespace

SyncKey SyncKey::generate()
{
    sodium::ensureInitialized();
    SyncKey key;
    randombytes_buf(key.m_bytes.data(), key.m_bytes.size());
    return key;
}

std::expected<SyncKey, SyncKeyError> SyncKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != qsizetype{byteCount})
        return std::unexpected(
            error(SyncKeyError::Kind::wrongLength,
                  QStringLiteral("A sync key has %1 bytes, not %2.").arg(byteCount).arg(bytes.size())));
    SyncKey key;
    std::copy(bytes.begin(), bytes.end(), key.m_bytes.begin());
    return key;
}

std::expected<SyncKey, SyncKeyError> SyncKey::fromRecoveryCode(QStringView text)
{
    std::vector<int> digits;
    digits.reserve(recoveryCodeDigits);
    for (QChar typed : text) {
        if (typed == u'-' || typed.isSpace()) continue;
        const int value = digitValue(typed);
        if (value < 0)
            return std::unexpected(
                error(SyncKeyError::Kind::invalidCharacter,
                      QStringLiteral("The recovery code holds a character that is not one of its "
                                     "letters or digits (character %1).")
                          .arg(qsizetype(digits.size()) + 1)));
        digits.push_back(value);
    }
    if (qsizetype(digits.size()) != recoveryCodeDigits)
        return std::unexpected(
            error(SyncKeyError::Kind::wrongLength,
                  QStringLiteral("The recovery code has %1 letters and digits; it needs %2.")
                      .arg(digits.size())
                      .arg(recoveryCodeDigits)));

    SyncKey key;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t filled = 0;
    for (qsizetype i = 0; i < kKeyDigits; ++i) {
        buffer = (buffer << 5) | std::uint32_t(digits[std::size_t(i)]);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            key.m_bytes[filled++] = static_cast<unsigned char>(buffer >> bits);
        }
    }
    const bool paddingClear = (buffer & ((1u << bits) - 1)) == 0;
    buffer = 0;
    std::uint32_t checksum = 0;
    for (qsizetype i = kKeyDigits; i < recoveryCodeDigits; ++i)
        checksum = (checksum << 5) | std::uint32_t(digits[std::size_t(i)]);
    sodium_memzero(digits.data(), digits.size() * sizeof(int));
    if (!paddingClear || checksum != checksumOf(key.m_bytes))
        return std::unexpected(
            error(SyncKeyError::Kind::checksumMismatch,
                  QStringLiteral("The recovery code is mistyped: its check group does not match.")));
    return key;
}

std::optional<SyncKey> SyncKey::fromStoredText(QStringView text)
{
    QByteArray latin = text.toLatin1(); // a character outside Latin-1 turns into '?', no base64 digit
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    sodium_memzero(latin.data(), std::size_t(latin.size()));
    if (!decoded) return std::nullopt;
    auto key = fromBytes(*decoded);
    sodium_memzero(decoded.decoded.data(), std::size_t(decoded.decoded.size()));
    if (!key) return std::nullopt;
    return *key;
}

SyncKey::SyncKey(const SyncKey& other) : m_bytes(other.m_bytes) {}

SyncKey& SyncKey::operator=(const SyncKey& other)
{
    m_bytes = other.m_bytes;
    return *this;
}

SyncKey::~SyncKey()
{
    sodium_memzero(m_bytes.data(), m_bytes.size());
}

QString SyncKey::recoveryCode() const
{
    QString digits;
    digits.reserve(recoveryCodeDigits);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char byte : m_bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            digits.append(QLatin1Char(kDigits[(buffer >> bits) & 31]));
        }
    }
    if (bits > 0) digits.append(QLatin1Char(kDigits[(buffer << (5 - bits)) & 31]));
    const std::uint32_t checksum = checksumOf(m_bytes);
    for (int shift = 15; shift >= 0; shift -= 5)
        digits.append(QLatin1Char(kDigits[(checksum >> shift) & 31]));

    QString code;
    code.reserve(recoveryCodeDigits + recoveryCodeDigits / kGroupLength);
    for (qsizetype i = 0; i < digits.size(); i += kGroupLength) {
        if (i > 0) code.append(u'-');
        code.append(QStringView(digits).mid(i, kGroupLength));
    }
    sodium_memzero(digits.data(), std::size_t(digits.size()) * sizeof(QChar));
    return code;
}

QString SyncKey::storedText() const
{
    QByteArray encoded =
        QByteArray::fromRawData(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(byteCount))
            .toBase64();
    QString text = QString::fromLatin1(encoded);
    sodium_memzero(encoded.data(), std::size_t(encoded.size()));
    return text;
}

bool SyncKey::operator==(const SyncKey& other) const
{
    return sodium_memcmp(m_bytes.data(), other.m_bytes.data(), byteCount) == 0;
}

} // namespace tulvo
