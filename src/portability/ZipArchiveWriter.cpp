#include "portability/ZipArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace zip_archive_writer_impl {

struct EntryDeleter {
    void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};

} // namespace zip_archive_writer_impl
} // namespace

void ZipArchiveWriter::Deleter::operator()(struct archive* archive) const
{
    archive_write_free(archive); // closes first when still open
}

ZipArchiveWriter::ZipArchiveWriter(std::unique_ptr<struct archive, Deleter> archive)
    : m_archive(std::move(archive))
{
}

ZipArchiveWriter::ZipArchiveWriter(ZipArchiveWriter&&) noexcept = default;
ZipArchiveWriter& ZipArchiveWriter::operator=(ZipArchiveWriter&&) noexcept = default;
ZipArchiveWriter::~ZipArchiveWriter() = default;

std::expected<ZipArchiveWriter, ArchiveWriteError> ZipArchiveWriter::open(int fd)
{
    std::unique_ptr<struct archive, Deleter> archive(archive_write_new());
    if (!archive) return std::unexpected(ArchiveWriteError::writerUnavailable);
    if (archive_write_set_format_zip(archive.get()) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(archive.get()) != ARCHIVE_OK ||
        // The fastest deflate: much of a history (images, packed files) is compressed already, and on
        // such data higher levels cost time for no gain.
        archive_write_set_format_option(archive.get(), "zip", "compression-level", "1") != ARCHIVE_OK ||
        // Write whole blocks as they fill, without padding the last one.
        archive_write_set_bytes_in_last_block(archive.get(), 1) != ARCHIVE_OK ||
        archive_write_open_fd(archive.get(), fd) != ARCHIVE_OK)
        return std::unexpected(ArchiveWriteError::writerUnavailable);
    return ZipArchiveWriter(std::move(archive));
}

std::expected<void, ArchiveWriteError> ZipArchiveWriter::add(const QString& name, std::int64_t size,
                                                             const Provider& provider)
{
    using namespace zip_archive_writer_impl;
    if (!m_archive) return std::unexpected(ArchiveWriteError::archiveClosed);
    std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
    if (!entry) return std::unexpected(ArchiveWriteError::outOfMemory);
    const QByteArray utf8Name = name.toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), utf8Name.constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), std::time(nullptr), 0);
    if (archive_write_header(m_archive.get(), entry.get()) != ARCHIVE_OK)
        return std::unexpected(ArchiveWriteError::writeFailed);

    std::int64_t position = 0;
    while (position < size) {
        auto piece = provider(position, std::min(bufferSize, size - position));
        if (!piece) return std::unexpected(piece.error());
        if (piece->isEmpty()) return std::unexpected(ArchiveWriteError::entryEndedEarly);
        const la_ssize_t written =
            archive_write_data(m_archive.get(), piece->constData(), size_t(piece->size()));
        if (written < 0) return std::unexpected(ArchiveWriteError::writeFailed);
        position += piece->size();
    }
    if (archive_write_finish_entry(m_archive.get()) != ARCHIVE_OK)
        return std::unexpected(ArchiveWriteError::writeFailed);
    return {};
}

std::expected<void, ArchiveWriteError> ZipArchiveWriter::add(const QString& name, const QByteArray& bytes)
{
    return add(
        name, bytes.size(),
        [&bytes](std::int64_t position, std::int64_t size) -> std::expected<QByteArray, ArchiveWriteError> {
            // A view of the caller's bytes: copies nothing.
            return QByteArray::fromRawData(bytes.constData() + position, qsizetype(size));
        });
}

std::expected<void, ArchiveWriteError> ZipArchiveWriter::close()
{
    if (!m_archive) return std::unexpected(ArchiveWriteError::archiveClosed);
    const int closed = archive_write_close(m_archive.get());
    m_archive.reset();
    if (closed != ARCHIVE_OK) return std::unexpected(ArchiveWriteError::writeFailed);
    return {};
}

} // namespace tulvo
