#include "portability/HistoryExporter.h"

#include "core/NameTable.h"
#include "core/RegularFile.h"
#include "portability/ArchiveEntryNames.h"
#include "portability/HistoryManifest.h"
#include "portability/ZipArchiveWriter.h"
#include "storage/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace history_exporter_impl {

using Failure = HistoryArchiveFailure;
template <typename T> using Result = std::expected<T, Failure>;

Failure fileFailure(int code)
{
    return {Failure::File{code}};
}

// An open descriptor, closed when the object goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    ~Descriptor() { close(); }
    int get() const { return m_fd; }
    // The errno of a failed close, or 0.
    int close()
    {
        if (m_fd < 0) return 0;
        const int result = ::close(std::exchange(m_fd, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// A temporary file next to the destination; removed when the object goes unless it was renamed into
// place.
class SiblingTemporary {
public:
    // "<folder>/.<name>.XXXXXX", made 0600 by mkostemp.
    static std::expected<SiblingTemporary, int> create(const QString& destination, Descriptor& fd)
    {
        const QFileInfo info(destination);
        QByteArray path = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                            QStringLiteral(".XXXXXX"));
        const int made = ::mkostemp(path.data(), O_CLOEXEC);
        if (made < 0) return std::unexpected(errno);
        fd.reset(made);
        return SiblingTemporary(std::move(path));
    }

    SiblingTemporary(SiblingTemporary&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    SiblingTemporary& operator=(SiblingTemporary&&) = delete;
    ~SiblingTemporary()
    {
        if (!m_path.isEmpty()) ::unlink(m_path.constData());
    }

    QString path() const { return QFile::decodeName(m_path); }

    // Renames the file over the destination; on success nothing is left to remove.
    std::expected<void, int> placeAt(const QString& destination)
    {
        if (::rename(m_path.constData(), QFile::encodeName(destination).constData()) != 0)
            return std::unexpected(errno);
        m_path.clear();
        return {};
    }

private:
    explicit SiblingTemporary(QByteArray path) : m_path(std::move(path)) {}
    QByteArray m_path;
};

// Opens a new file 0600 inside a private folder.
std::expected<int, int> createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(errno);
    return fd;
}

double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// One export's working state.
class Run {
public:
    Run(ClipStore& store, ZipArchiveWriter& zip, QFile& itemsFile)
        : m_store(store), m_zip(zip), m_itemsFile(itemsFile)
    {
    }

    QHash<QString, QString> folderNames;
    std::int64_t itemCount = 0;

    // Writes the entry once per archive.
    Result<void> addOnce(const QString& name, const QByteArray& bytes)
    {
        if (m_seen.contains(name)) return {};
        if (auto added = m_zip.add(name, bytes); !added) return std::unexpected(Failure{added.error()});
        m_seen.insert(name);
        return {};
    }

    // Builds the clip's record, writes its entries and appends the record to the items file.
    Result<void> addClip(const ClipItem& clip)
    {
        auto representations = m_store.representations(clip.id);
        if (!representations) return std::unexpected(Failure{representations.error()});

        HistoryManifest::Item item;
        item.representations.reserve(representations->size());
        for (const Representation& rep : *representations) {
            HistoryManifest::Rep record;
            record.uti = rep.uti;
            if (rep.data.size() <= HistoryManifest::inlineLimit) {
                record.inlineData = rep.data;
            } else {
                const QString name = ArchiveEntryNames::payload(rep.data);
                if (auto added = addOnce(name, rep.data); !added) return added;
                record.ref = name;
            }
            item.representations.push_back(std::move(record));
        }
        representations->clear(); // the large payloads are in the archive now

        if (clip.thumbPath) {
            if (auto bytes = RegularFile::read(*clip.thumbPath, HistoryExporter::maxThumbnailBytes)) {
                const QString name = ArchiveEntryNames::thumbnail(*bytes);
                if (auto added = addOnce(name, *bytes); !added) return added;
                item.thumb = name;
            }
        }
        if (auto text = m_store.plainText(clip.id, HistoryExporter::plainTextLimit); text && *text)
            item.plainText = (*text)->text;

        item.kind = rawName(clip.kind);
        item.subkind = rawName(clip.subkind);
        item.preview = clip.preview;
        item.customTitle = clip.customTitle;
        if (clip.source) item.source = HistoryManifest::Source{clip.source->bundleID, clip.source->name};
        item.contentHash = clip.contentHash;
        item.byteSize = clip.byteSize;
        item.createdAt = clip.createdAt;
        item.lastUsedAt = clip.lastUsedAt;
        item.isSnippet = clip.isSnippet;
        item.abbreviation = clip.snippetAbbreviation;
        item.expansionEnabled = clip.snippetExpansionEnabled;
        if (clip.isSnippet && clip.snippetFolderID) {
            const auto folder = folderNames.constFind(*clip.snippetFolderID);
            if (folder != folderNames.constEnd()) item.snippetFolder = *folder;
        }

        std::string record = HistoryManifest::serialize(HistoryManifest::toJson(item));
        if (itemCount > 0) record.insert(record.begin(), ',');
        if (m_itemsFile.write(record.data(), qint64(record.size())) != qint64(record.size()))
            return std::unexpected(fileFailure(EIO));
        ++itemCount;
        return {};
    }

private:
    ClipStore& m_store;
    ZipArchiveWriter& m_zip;
    QFile& m_itemsFile;
    QSet<QString> m_seen;
};

// The manifest entry: the opening with the export time, the items file, the closing.
Result<void> addManifest(ZipArchiveWriter& zip, QFile& itemsFile)
{
    const std::string opening = R"({"exportedAt":)" +
                                HistoryManifest::serialize(nlohmann::json(secondsSince1970())) +
                                R"(,"items":[)";
    const std::string closing = R"(],"version":)" + std::to_string(HistoryManifest::currentVersion) + "}";
    if (!itemsFile.flush() || !itemsFile.seek(0)) return std::unexpected(fileFailure(EIO));
    const std::int64_t itemsSize = itemsFile.size();
    const std::int64_t total = std::int64_t(opening.size()) + itemsSize + std::int64_t(closing.size());

    auto provider = [&](std::int64_t position,
                        std::int64_t size) -> std::expected<QByteArray, ArchiveWriteError> {
        // Pieces are asked for in order; each comes from one of the three parts, cut at its end.
        const std::int64_t openingSize = std::int64_t(opening.size());
        if (position < openingSize)
            return QByteArray(opening.data() + position, qsizetype(std::min(size, openingSize - position)));
        const std::int64_t inItems = position - openingSize;
        if (inItems < itemsSize) {
            QByteArray piece = itemsFile.read(std::min(size, itemsSize - inItems));
            if (piece.isEmpty()) return std::unexpected(ArchiveWriteError::sourceUnreadable);
            return piece;
        }
        const std::int64_t inClosing = inItems - itemsSize;
        return QByteArray(closing.data() + inClosing,
                          qsizetype(std::min(size, std::int64_t(closing.size()) - inClosing)));
    };
    if (auto added = zip.add(QString(ArchiveEntryNames::manifest), total, provider); !added)
        return std::unexpected(Failure{added.error()});
    return {};
}

} // namespace history_exporter_impl
} // namespace

HistoryExporter::HistoryExporter(std::shared_ptr<ClipStore> store, int pageSize)
    : m_store(std::move(store)), m_pageSize(pageSize)
{
}

std::expected<HistoryExporter::Summary, HistoryArchiveFailure>
HistoryExporter::exportTo(const QString& destination, const HistoryExportFilter& filter,
                          const std::optional<QString>& password, const Progress& progress,
                          std::stop_token stop) const
{
    using namespace history_exporter_impl;
    const auto report = [&](std::int64_t done, std::int64_t total) {
        if (progress) progress(done, total);
    };
    const bool sealing = password && !password->isEmpty();

    const std::optional<CategoryRule> rule = filter.categoryRule();
    const std::int64_t total = m_store->count(rule).value_or(0);
    report(0, total);

    // The work folder: the manifest's items and, when sealing, the plain archive. Removed with
    // everything in it when this function returns.
    auto work = PrivateTempDir::create(u"tulvo-export-");
    if (!work) return std::unexpected(Failure{HistoryArchiveError::archiveUnavailable});
    const QString itemsPath = work->path() + QStringLiteral("/manifest-items.json");
    auto itemsFd = createPrivateFile(itemsPath);
    if (!itemsFd) return std::unexpected(fileFailure(itemsFd.error()));
    QFile itemsFile;
    if (!itemsFile.open(*itemsFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(*itemsFd);
        return std::unexpected(fileFailure(EIO));
    }

    // Where the finished file goes before it is renamed into place.
    Descriptor destinationFd;
    auto placed = SiblingTemporary::create(destination, destinationFd);
    if (!placed) return std::unexpected(Failure{HistoryArchiveError::archiveUnavailable});

    Descriptor plainFd;
    QString plainPath;
    if (sealing) {
        plainPath = work->path() + QStringLiteral("/tulvo-export-") +
                    QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tulvo");
        auto made = createPrivateFile(plainPath);
        if (!made) return std::unexpected(Failure{HistoryArchiveError::archiveUnavailable});
        plainFd.reset(*made);
    }
    auto zip = ZipArchiveWriter::open(sealing ? plainFd.get() : destinationFd.get());
    if (!zip) return std::unexpected(Failure{HistoryArchiveError::archiveUnavailable});

    Run run(*m_store, *zip, itemsFile);
    if (auto folders = m_store->snippetFolders()) {
        for (const SnippetFolder& folder : *folders) {
            if (!run.folderNames.contains(folder.id)) run.folderNames.insert(folder.id, folder.name);
        }
    }

    std::optional<ClipPage::Cursor> cursor;
    std::int64_t done = 0;
    do {
        if (stop.stop_requested()) return std::unexpected(Failure{Failure::Cancelled{}});
        auto page = m_store->page(SearchQuery::empty(), rule, false, m_pageSize, cursor);
        if (!page) return std::unexpected(Failure{page.error()});
        for (const ClipItem& clip : page->items) {
            if (stop.stop_requested()) return std::unexpected(Failure{Failure::Cancelled{}});
            if (auto added = run.addClip(clip); !added) return std::unexpected(added.error());
            report(++done, total);
        }
        cursor = page->next;
    } while (cursor);

    if (auto added = addManifest(*zip, itemsFile); !added) return std::unexpected(added.error());
    if (auto closed = zip->close(); !closed) return std::unexpected(Failure{closed.error()});
    itemsFile.close();

    if (sealing) {
        if (const int error = plainFd.close()) return std::unexpected(fileFailure(error));
        if (stop.stop_requested()) return std::unexpected(Failure{Failure::Cancelled{}});
        auto sealed = HistoryArchiveCrypto::encrypt(plainPath, placed->path(), *password, stop);
        if (!sealed) {
            if (sealed.error().kind == HistoryArchiveCrypto::Error::Kind::cancelled)
                return std::unexpected(Failure{Failure::Cancelled{}});
            return std::unexpected(Failure{sealed.error()});
        }
    }
    // On disk before it replaces what was there.
    if (::fsync(destinationFd.get()) != 0) return std::unexpected(fileFailure(errno));
    if (const int error = destinationFd.close()) return std::unexpected(fileFailure(error));
    if (stop.stop_requested()) return std::unexpected(Failure{Failure::Cancelled{}});
    if (auto renamed = placed->placeAt(destination); !renamed)
        return std::unexpected(fileFailure(renamed.error()));
    return Summary{run.itemCount};
}

} // namespace tulvo
