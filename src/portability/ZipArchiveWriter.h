#pragma once

// Writes a ZIP archive entry by entry with libarchive's zip writer: deflated file entries, ZIP64
// where an entry or the archive needs it. Every entry is streamed from a provider in pieces, so
// nothing of an entry stays in memory once it is written. Not thread-safe; one archive per object.

#include "core/NameTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

struct archive;

namespace tulvo {

// Why writing an archive failed. The library's own message is not kept: callers word the failure.
enum class ArchiveWriteError {
    writerUnavailable, // the writer could not start on the descriptor
    archiveClosed,     // the archive was closed already
    outOfMemory,
    writeFailed,      // the library could not write an entry's header or data, or the directory
    entryEndedEarly,  // the provider ran out before the entry's size
    sourceUnreadable, // the provider could not read the entry's bytes
};

inline constexpr auto kArchiveWriteErrorNames = makeNameTable<ArchiveWriteError>({
    {ArchiveWriteError::writerUnavailable, u"writerUnavailable"},
    {ArchiveWriteError::archiveClosed, u"archiveClosed"},
    {ArchiveWriteError::outOfMemory, u"outOfMemory"},
    {ArchiveWriteError::writeFailed, u"writeFailed"},
    {ArchiveWriteError::entryEndedEarly, u"entryEndedEarly"},
    {ArchiveWriteError::sourceUnreadable, u"sourceUnreadable"},
});
constexpr const auto& nameTable(std::type_identity<ArchiveWriteError>)
{
    return kArchiveWriteErrorNames;
}

class ZipArchiveWriter {
public:
    // The size of the pieces an entry's provider is asked for.
    static constexpr std::int64_t bufferSize = 16384;

    // Hands out the entry's bytes from `position`, at most `size` of them; fewer only at the end.
    // A provider that cannot read says sourceUnreadable.
    using Provider =
        std::function<std::expected<QByteArray, ArchiveWriteError>(std::int64_t position, std::int64_t size)>;

    // A new archive written to the open descriptor `fd` (not closed here).
    static std::expected<ZipArchiveWriter, ArchiveWriteError> open(int fd);

    ZipArchiveWriter(ZipArchiveWriter&&) noexcept;
    ZipArchiveWriter& operator=(ZipArchiveWriter&&) noexcept;
    ~ZipArchiveWriter();

    // One file entry of exactly `size` bytes taken from the provider. The provider's error, or the
    // writer's.
    std::expected<void, ArchiveWriteError> add(const QString& name, std::int64_t size,
                                               const Provider& provider);
    std::expected<void, ArchiveWriteError> add(const QString& name, const QByteArray& bytes);

    // Writes the central directory. Nothing can be added afterwards.
    std::expected<void, ArchiveWriteError> close();

private:
    struct Deleter {
        void operator()(struct archive* archive) const;
    };
    explicit ZipArchiveWriter(std::unique_ptr<struct archive, Deleter> archive);

    std::unique_ptr<struct archive, Deleter> m_archive;
};

} // namespace tulvo
