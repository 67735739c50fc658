#pragma once

// Writes a ZIP archive entry by entry with libarchive's zip writer: deflated file entries, ZIP64
// where an entry or the archive needs it. Every entry is streamed from a provider in pieces, so
// nothing of an entry stays in memory once it is written. Not thread-safe; one archive per object.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

struct archive;

namespace tulvo {

class ZipArchiveWriter {
public:
    // The size of the pieces an entry's provider is asked for.
    static constexpr std::int64_t bufferSize = 16384;

    // Hands out the entry's bytes from `position`, at most `size` of them; fewer only at the end.
    using Provider =
        std::function<std::expected<QByteArray, QString>(std::int64_t position, std::int64_t size)>;

    // A new archive written to the open descriptor `fd` (not closed here). The error is the
    // writer's message.
    static std::expected<ZipArchiveWriter, QString> open(int fd);

    ZipArchiveWriter(ZipArchiveWriter&&) noexcept;
    ZipArchiveWriter& operator=(ZipArchiveWriter&&) noexcept;
    ~ZipArchiveWriter();

    // One file entry of exactly `size` bytes taken from the provider. The provider's error, or the
    // writer's message.
    std::expected<void, QString> add(const QString& name, std::int64_t size, const Provider& provider);
    std::expected<void, QString> add(const QString& name, const QByteArray& bytes);

    // Writes the central directory. Nothing can be added afterwards.
    std::expected<void, QString> close();

private:
    struct Deleter {
        void operator()(struct archive* archive) const;
    };
    explicit ZipArchiveWriter(std::unique_ptr<struct archive, Deleter> archive);

    std::unique_ptr<struct archive, Deleter> archive_;
};

} // namespace tulvo
