#include "portability/ZipArchiveReader.h"

#include <QFile>

#include <zip.h>

#include <limits>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace zip_archive_reader_impl {

ZipArchiveReader::Error damaged(zip_file_t* file)
{
    const char* text = file ? zip_file_strerror(file) : nullptr;
    return {ZipArchiveReader::Error::Kind::damaged,
            text ? QString::fromUtf8(text) : QStringLiteral("read failed")};
}

} // namespace zip_archive_reader_impl
} // namespace

void ZipArchiveReader::Deleter::operator()(struct zip* archive) const
{
    zip_discard(archive); // read-only: nothing to write back
}

ZipArchiveReader::ZipArchiveReader(std::unique_ptr<struct zip, Deleter> archive)
    : m_archive(std::move(archive))
{
}
ZipArchiveReader::ZipArchiveReader(ZipArchiveReader&&) noexcept = default;
ZipArchiveReader& ZipArchiveReader::operator=(ZipArchiveReader&&) noexcept = default;
ZipArchiveReader::~ZipArchiveReader() = default;

std::optional<ZipArchiveReader> ZipArchiveReader::open(const QString& path)
{
    int error = 0;
    // Without ZIP_CHECKCONS: writers that stream (libarchive among them) leave the sizes in the local
    // headers empty and put them in data descriptors, which that check takes for inconsistency. The
    // central directory's sizes are the ones every read is checked against.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return std::nullopt;
    return ZipArchiveReader(std::unique_ptr<struct zip, Deleter>(archive));
}

std::optional<std::uint64_t> ZipArchiveReader::declaredSize(const QString& name) const
{
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(m_archive.get(), name.toUtf8().constData(), 0, &info) != 0) return std::nullopt;
    if (!(info.valid & ZIP_STAT_SIZE)) return std::numeric_limits<std::uint64_t>::max();
    return info.size;
}

QStringList ZipArchiveReader::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (const char* name = zip_get_name(m_archive.get(), zip_uint64_t(index), 0))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

std::uint64_t ZipArchiveReader::totalDeclaredSize() const
{
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t info;
        zip_stat_init(&info);
        std::uint64_t size = std::numeric_limits<std::uint64_t>::max();
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &info) == 0 &&
            (info.valid & ZIP_STAT_SIZE))
            size = info.size;
        if (size > std::numeric_limits<std::uint64_t>::max() - total)
            return std::numeric_limits<std::uint64_t>::max();
        total += size;
    }
    return total;
}

struct ZipArchiveFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct ZipArchiveReader::Entry::State {
    std::unique_ptr<zip_file_t, ZipArchiveFileCloser> file;
    std::uint64_t declared = 0;
    std::int64_t maxBytes = 0;
    std::int64_t total = 0;
    bool ended = false;
};

ZipArchiveReader::Entry::Entry(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ZipArchiveReader::Entry::Entry(Entry&&) noexcept = default;
ZipArchiveReader::Entry& ZipArchiveReader::Entry::operator=(Entry&&) noexcept = default;
ZipArchiveReader::Entry::~Entry() = default;

std::expected<void, ZipArchiveReader::Error> ZipArchiveReader::Entry::next(QByteArray& piece)
{
    using namespace zip_archive_reader_impl;
    piece.clear();
    if (m_state->ended) return {};
    piece.resize(bufferSize);
    const zip_int64_t got = zip_fread(m_state->file.get(), piece.data(), zip_uint64_t(bufferSize));
    if (got < 0) {
        piece.clear();
        return std::unexpected(damaged(m_state->file.get()));
    }
    piece.truncate(qsizetype(got));
    if (got == 0) {
        m_state->ended = true;
        if (std::uint64_t(m_state->total) != m_state->declared)
            return std::unexpected(
                Error{Error::Kind::damaged, QStringLiteral("entry shorter than declared")});
        return {};
    }
    m_state->total += got;
    // The data must not outgrow what the archive declared, whatever the deflate stream holds.
    if (std::uint64_t(m_state->total) > m_state->declared || m_state->total > m_state->maxBytes) {
        piece.clear();
        return std::unexpected(Error{Error::Kind::tooLarge, {}});
    }
    return {};
}

std::expected<std::optional<ZipArchiveReader::Entry>, ZipArchiveReader::Error>
ZipArchiveReader::openEntry(const QString& name, std::int64_t maxBytes) const
{
    using namespace zip_archive_reader_impl;
    const auto declared = declaredSize(name);
    if (!declared) return std::optional<Entry>();
    if (*declared > std::uint64_t(maxBytes)) return std::unexpected(Error{Error::Kind::tooLarge, {}});

    // Looked up by the exact name; libzip checks the CRC-32 at the end of the entry's data.
    std::unique_ptr<zip_file_t, ZipArchiveFileCloser> file(
        zip_fopen(m_archive.get(), name.toUtf8().constData(), 0));
    if (!file) {
        zip_error_t* error = zip_get_error(m_archive.get());
        const char* text = error ? zip_error_strerror(error) : nullptr;
        return std::unexpected(Error{Error::Kind::damaged, text ? QString::fromUtf8(text) : QString()});
    }
    auto state = std::make_unique<Entry::State>();
    state->file = std::move(file);
    state->declared = *declared;
    state->maxBytes = maxBytes;
    return std::optional<Entry>(Entry(std::move(state)));
}

std::expected<bool, ZipArchiveReader::Error>
ZipArchiveReader::stream(const QString& name, std::int64_t maxBytes, const Consumer& consumer) const
{
    auto entry = openEntry(name, maxBytes);
    if (!entry) return std::unexpected(entry.error());
    if (!*entry) return false;
    QByteArray piece;
    for (;;) {
        if (auto read = (*entry)->next(piece); !read) return std::unexpected(read.error());
        if (piece.isEmpty()) return true;
        if (!consumer(piece.constData(), piece.size()))
            return std::unexpected(Error{Error::Kind::stopped, {}});
    }
}

std::expected<std::optional<QByteArray>, ZipArchiveReader::Error>
ZipArchiveReader::read(const QString& name, std::int64_t maxBytes) const
{
    QByteArray bytes;
    // Reserved up to a bound only: a declared size is a claim until the data is there.
    constexpr std::uint64_t kMaxReserve = 16 * 1024 * 1024;
    if (const auto declared = declaredSize(name); declared && *declared <= std::uint64_t(maxBytes))
        bytes.reserve(qsizetype(std::min(*declared, kMaxReserve)));
    auto streamed = stream(name, maxBytes, [&bytes](const char* data, std::int64_t size) {
        bytes.append(data, qsizetype(size));
        return true;
    });
    if (!streamed) return std::unexpected(streamed.error());
    if (!*streamed) return std::optional<QByteArray>();
    return std::optional<QByteArray>(std::move(bytes));
}

} // namespace tulvo
