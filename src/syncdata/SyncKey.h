#pragma once

// The account's sync key: 32 random bytes that seal every record this user's devices exchange, so the
// server holds nothing it can read. It reaches another device as a recovery code the user types in:
// the key in Crockford base32 (52 characters) and a checksum group of 4, in groups of 4 joined by "-".
// In the secret service it is kept as its bytes in base64 (storedText). The bytes are wiped when the
// key is dropped.

#include "core/NameTable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>

namespace tulvo {

struct SyncKeyError {
    enum class Kind {
        wrongLength,      // not 32 bytes, or a code of another number of characters
        invalidCharacter, // a character that is no base32 digit, space or dash
        checksumMismatch, // a mistyped code
    };
    Kind kind = Kind::wrongLength;
    QString message; // one line for the user; never holds the key or the code

    bool operator==(const SyncKeyError&) const = default;
};

class SyncKey {
public:
    static constexpr std::size_t byteCount = 32;
    // Characters of a recovery code without its dashes: 52 for the key and 4 for the checksum.
    static constexpr qsizetype recoveryCodeDigits = 56;

    // A new key from libsodium's secure random source.
    static SyncKey generate();
    // The key held in `bytes`, which must be exactly 32 bytes.
    static std::expected<SyncKey, SyncKeyError> fromBytes(QByteArrayView bytes);
    // The key a recovery code names. Letter case, spaces and dashes are ignored; I and L read as 1 and
    // O as 0. A code of the wrong length, with another character or with a checksum that does not match
    // is refused.
    static std::expected<SyncKey, SyncKeyError> fromRecoveryCode(QStringView text);
    // The key the secret service keeps as `text` (storedText()); none for text that is not the
    // base64 of exactly 32 bytes.
    static std::optional<SyncKey> fromStoredText(QStringView text);

    SyncKey(const SyncKey& other);
    SyncKey& operator=(const SyncKey& other);
    ~SyncKey();

    // The key as upper-case groups of four, "XXXX-XXXX-…-CCCC" (fourteen groups, the last the checksum).
    QString recoveryCode() const;
    // The key as the secret service keeps it: its 32 bytes in base64.
    QString storedText() const;
    std::span<const unsigned char, byteCount> bytes() const { return m_bytes; }

    // Constant-time comparison.
    bool operator==(const SyncKey& other) const;

private:
    SyncKey() = default;
    std::array<unsigned char, byteCount> m_bytes{};
};

} // namespace tulvo
