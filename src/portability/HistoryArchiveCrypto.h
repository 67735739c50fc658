#pragma once

// Sealing a whole history archive file with a password, and opening it again.
//
// A sealed file is a 29-byte header followed by chunk records up to the end of the file (integers
// unsigned, big-endian):
//   header: "TULVOEN1" (8 bytes), version 1 (1 byte), salt (16 random bytes), iterations (4 bytes)
//   record: box length (4 bytes), box = nonce (12 bytes) + ciphertext + tag (16 bytes)
// The key is PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes, exactly as given, over the salt, 32
// bytes long. Each chunk of the plain file (at most 1 MiB, whatever one read delivered) is sealed with
// AES-256-GCM under a fresh random nonce and the chunk's index (32 bits, big-endian, counted from 0)
// as associated data, so a chunk moved, repeated or taken from another file fails to open. There is
// no end marker: whole records cut off the end go unnoticed here, and the archive reader then refuses
// the shortened archive.
//
// Both directions stream: memory holds one chunk and one box at a time, whatever the file's size.
// The header is not authenticated, so the values read from it are capped before any work is done on
// them: an iteration count far above the one written, or a box longer than the largest a writer
// makes, marks the file as malformed.
//
// The operations are synchronous and block the calling thread for the whole file (run them on a
// background thread); they share no state and may run on several threads at once.

#include "storage/PrivateTempDir.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <expected>
#include <stop_token>

namespace tulvo::HistoryArchiveCrypto {

inline constexpr QByteArrayView magic{"TULVOEN1", 8};
inline constexpr std::uint8_t formatVersion = 1;
inline constexpr qsizetype saltLength = 16;
inline constexpr qsizetype headerLength = 29; // magic, version, salt, iterations
inline constexpr std::uint32_t iterationsWritten = 210'000;
// Opening refuses counts above this: a damaged or crafted header could otherwise demand four billion
// derivation rounds, hours of work before the password can even be tried.
inline constexpr std::uint32_t maxIterations = 10 * iterationsWritten;
inline constexpr qsizetype keyLength = 32;
inline constexpr qsizetype nonceLength = 12;
inline constexpr qsizetype tagLength = 16;
inline constexpr qsizetype boxOverhead = nonceLength + tagLength;
inline constexpr qsizetype chunkLength = 1'048'576;
// The longest box a writer makes; a longer declared length marks the file as malformed instead of
// making the reader reserve up to 4 GiB.
inline constexpr qsizetype maxBoxLength = chunkLength + boxOverhead;

// Why sealing or opening failed. Three families stay apart because callers treat them differently:
// a damaged file (`malformed`), a file the key does not open (`invalidBoxSize`,
// `authenticationFailed`: a wrong password or altered content) and a file-system failure while
// writing (`writeFailed`, with the errno).
struct Error {
    enum class Kind {
        // Not a sealed file, a header or record cut short, a header value beyond its cap, a source
        // that cannot be opened or read, a destination that cannot be opened for writing.
        malformed,
        // A box too short to hold a nonce and a tag (a declared length of 0 included).
        invalidBoxSize,
        // A box that fails authentication: wrong password, altered byte, chunk out of place.
        authenticationFailed,
        // Writing the destination failed; `systemError` holds the errno.
        writeFailed,
        // The stop token was triggered; the work stopped between two chunks.
        cancelled,
    };

    Kind kind = Kind::malformed;
    int systemError = 0;

    // Whether the key did not open the file (a wrong password or altered content).
    bool isCipherError() const { return kind == Kind::invalidBoxSize || kind == Kind::authenticationFailed; }

    bool operator==(const Error&) const = default;
};

// Writes the sealed form of the file at `source` to `destination` (created 0600 when new; an
// existing file is truncated and overwritten). A fresh salt and fresh nonces make every sealed file
// different. On failure the destination keeps what was written so far; the caller removes it.
std::expected<void, Error> encrypt(const QString& source, const QString& destination, QStringView password,
                                   std::stop_token stop = {});

// Writes the plain content of the sealed file at `source` to `destination` (created 0600 when new,
// truncated when it exists). A chunk's plaintext is written only after its box authenticated. On
// failure the destination keeps the plaintext of the chunks before the failing one; the caller
// removes it (decryptToPrivateCopy does).
std::expected<void, Error> decrypt(const QString& source, const QString& destination, QStringView password,
                                   std::stop_token stop = {});

// Whether the file's first eight bytes are `magic`. A file that cannot be opened or read, is not a
// regular file, or is shorter than eight bytes is not sealed. Reads nothing else.
bool isEncrypted(const QString& path);

// The 32-byte key: PBKDF2-HMAC-SHA256 of `password`'s bytes over `salt`. An iteration count of 0
// counts as 1 (one HMAC round), as the format defines.
QByteArray deriveKey(QByteArrayView password, QByteArrayView salt, std::uint32_t iterations);

// A plaintext archive that only this user can read: one file, made empty with mode 0600, inside a
// private 0700 folder of its own (PrivateTempDir). Destroying the object removes the folder with the
// file, on every path. Move-only.
class PlaintextFile {
public:
    // Makes the folder (prefix "tulvo-archive-") and the empty file `fileName` in it. `fileName` is
    // a plain name, never a path. Fails with the errno of the step that failed.
    static std::expected<PlaintextFile, int> create(QStringView fileName);

    PlaintextFile(PlaintextFile&&) noexcept = default;
    PlaintextFile& operator=(PlaintextFile&&) noexcept = default;
    PlaintextFile(const PlaintextFile&) = delete;
    PlaintextFile& operator=(const PlaintextFile&) = delete;
    ~PlaintextFile() = default;

    // Absolute path of the file; empty after remove().
    const QString& path() const { return m_path; }
    // Removes the file and its folder now. Failures are ignored.
    void remove();

private:
    PlaintextFile(PrivateTempDir folder, QString path);

    PrivateTempDir m_folder;
    QString m_path;
};

// Opens the sealed file at `source` into a fresh PlaintextFile named "tulvo-decrypt-<UUID>.tulvo".
// On any failure the partial copy and its folder are already gone; a temporary that cannot be made
// is a `writeFailed` error.
std::expected<PlaintextFile, Error> decryptToPrivateCopy(const QString& source, QStringView password,
                                                         std::stop_token stop = {});

} // namespace tulvo::HistoryArchiveCrypto
