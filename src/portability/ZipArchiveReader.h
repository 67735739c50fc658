#pragma once

// Reads entries of a ZIP archive by exact name with libzip, read-only, CRC-32 checked. Entry names
// are only ever looked up inside the archive, never turned into paths. Every read is capped: an
// entry that holds, or turns out to hold, more bytes than the caller allows is refused before its
// data is kept (a small archive may declare, or inflate to, gigabytes). Not thread-safe.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

struct zip;

namespace tulvo {

class ZipArchiveReader {
public:
    static constexpr std::int64_t bufferSize = 16384;

    // Why a read failed.
    struct Error {
        enum class Kind {
            tooLarge, // more bytes, declared or real, than the caller allows
            damaged,  // the reader's failure: bad CRC-32, damaged deflate data, a read error
            stopped,  // the consumer asked to stop
        };
        Kind kind = Kind::damaged;
        QString message; // the reader's message for `damaged`

        bool operator==(const Error&) const = default;
    };

    // None when the file is not a ZIP archive or cannot be opened.
    static std::optional<ZipArchiveReader> open(const QString& path);

    ZipArchiveReader(ZipArchiveReader&&) noexcept;
    ZipArchiveReader& operator=(ZipArchiveReader&&) noexcept;
    ~ZipArchiveReader();

    // The uncompressed size the archive declares for the entry; none when there is no such entry.
    std::optional<std::uint64_t> declaredSize(const QString& name) const;
    // The names of all entries, in the order of the archive's directory.
    QStringList entryNames() const;
    // The sum of the declared uncompressed sizes of all entries (saturating).
    std::uint64_t totalDeclaredSize() const;

    // One entry opened for reading, piece by piece. Lives no longer than its reader.
    class Entry {
    public:
        Entry(Entry&&) noexcept;
        Entry& operator=(Entry&&) noexcept;
        ~Entry();
        // The next piece, at most bufferSize bytes; empty at the end of the entry.
        std::expected<void, Error> next(QByteArray& piece);

    private:
        friend class ZipArchiveReader;
        struct State;
        explicit Entry(std::unique_ptr<State> state);
        std::unique_ptr<State> m_state;
    };

    // None when there is no such entry; tooLarge when its declared size is over `maxBytes`.
    std::expected<std::optional<Entry>, Error> openEntry(const QString& name, std::int64_t maxBytes) const;

    // The entry's bytes; none when there is no such entry.
    std::expected<std::optional<QByteArray>, Error> read(const QString& name, std::int64_t maxBytes) const;

    // Streams the entry to `consumer` in pieces of at most bufferSize bytes; false from the consumer
    // stops with `stopped`. False when there is no such entry.
    using Consumer = std::function<bool(const char* data, std::int64_t size)>;
    std::expected<bool, Error> stream(const QString& name, std::int64_t maxBytes,
                                      const Consumer& consumer) const;

private:
    struct Deleter {
        void operator()(struct zip* archive) const;
    };
    explicit ZipArchiveReader(std::unique_ptr<struct zip, Deleter> archive);

    std::unique_ptr<struct zip, Deleter> m_archive;
};

} // namespace tulvo
