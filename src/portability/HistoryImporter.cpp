#include "portability/HistoryImporter.h"

#include "core/NameTable.h"
#include "core/SnippetFolder.h"
#include "pasteboard/PasteboardReader.h"
#include "portability/ArchiveEntryNames.h"
#include "portability/HistoryArchiveCrypto.h"
#include "portability/HistoryManifest.h"
#include "portability/HistoryManifestReader.h"
#include "portability/ZipArchiveReader.h"

#include <optional>
#include <variant>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace history_importer_impl {

using Failure = HistoryArchiveFailure;

Failure archiveError(HistoryArchiveError error)
{
    return {error};
}

// Reads the manifest entry as a stream of pieces; a failure of the reader is kept for the caller.
class ManifestPieces {
public:
    explicit ManifestPieces(ZipArchiveReader::Entry entry) : m_entry(std::move(entry)) {}

    std::optional<ZipArchiveReader::Error> error;

    HistoryManifestReader::Source source()
    {
        return [this](QByteArray& piece) {
            auto read = m_entry.next(piece);
            if (!read) error = read.error();
            return read.has_value();
        };
    }

private:
    ZipArchiveReader::Entry m_entry;
};

HistoryManifestReader::Limits manifestLimits(const HistoryImportLimits& limits)
{
    return {.maxManifestBytes = limits.maxManifestBytes,
            .maxValueBytes = limits.maxManifestValueBytes,
            .maxItemBytes = limits.maxManifestItemBytes,
            .maxDepth = limits.maxManifestDepth,
            .maxItems = limits.maxItems};
}

std::optional<HistoryArchiveError> capError(HistoryManifestReader::Error::Kind kind)
{
    using Kind = HistoryManifestReader::Error::Kind;
    switch (kind) {
    case Kind::tooLarge: return HistoryArchiveError::manifestTooLarge;
    case Kind::valueTooLarge:
    case Kind::itemTooLarge: return HistoryArchiveError::manifestItemTooLarge;
    case Kind::tooDeep: return HistoryArchiveError::manifestTooDeep;
    case Kind::tooManyItems: return HistoryArchiveError::tooManyItems;
    case Kind::invalid:
    case Kind::stopped:
    case Kind::unreadable: break;
    }
    return std::nullopt;
}

// Reads the manifest once through, handing each item to `onItem`. The errors are the import's.
std::expected<HistoryManifestReader::Header, Failure>
readManifest(const ZipArchiveReader& archive, const HistoryImportLimits& limits,
             const HistoryManifestReader::ItemHandler& onItem, const std::stop_token& stop)
{
    // The declared size is a claim: the reader counts the bytes as they are inflated as well.
    auto entry = archive.openEntry(QString(ArchiveEntryNames::manifest), limits.maxManifestBytes);
    if (!entry) {
        if (entry.error().kind == ZipArchiveReader::Error::Kind::tooLarge)
            return std::unexpected(archiveError(HistoryArchiveError::manifestTooLarge));
        return std::unexpected(Failure{Failure::Zip{entry.error().message}});
    }
    if (!*entry) return std::unexpected(archiveError(HistoryArchiveError::missingManifest));
    ManifestPieces pieces(std::move(**entry));
    auto header = HistoryManifestReader::read(pieces.source(), onItem, manifestLimits(limits));
    if (pieces.error) {
        if (pieces.error->kind == ZipArchiveReader::Error::Kind::tooLarge)
            return std::unexpected(archiveError(HistoryArchiveError::manifestTooLarge));
        return std::unexpected(Failure{Failure::Zip{pieces.error->message}});
    }
    if (!header) {
        if (header.error().kind == HistoryManifestReader::Error::Kind::stopped && stop.stop_requested())
            return std::unexpected(Failure{Failure::Cancelled{}});
        if (const auto cap = capError(header.error().kind)) return std::unexpected(archiveError(*cap));
        return std::unexpected(archiveError(HistoryArchiveError::malformedManifest));
    }
    if (header->version > HistoryManifest::currentVersion)
        return std::unexpected(archiveError(HistoryArchiveError::malformedManifest));
    return *header;
}

// Whether the names an item uses are of the store's own form and what they name is within its cap.
bool entriesAcceptable(const ZipArchiveReader& archive, std::int64_t maxEntryBytes,
                       const HistoryManifest::Item& item)
{
    const auto withinCap = [&](const QString& name) {
        const auto size = archive.declaredSize(name);
        return !size || *size <= std::uint64_t(maxEntryBytes);
    };
    for (const HistoryManifest::Rep& rep : item.representations) {
        if (rep.inlineData || !rep.ref) continue; // a ref beside an inline payload is not used
        if (!ArchiveEntryNames::isPayload(*rep.ref) || !withinCap(*rep.ref)) return false;
    }
    if (item.thumb && (!ArchiveEntryNames::isThumbnail(*item.thumb) || !withinCap(*item.thumb))) return false;
    return true;
}

CapturedClip capturedClip(const HistoryManifest::Item& item, std::vector<Representation> representations,
                          std::optional<QByteArray> thumbnail)
{
    CapturedClip clip;
    clip.kind = fromRaw<ClipKind>(item.kind).value_or(ClipKind::other);
    clip.subkind = fromRaw<ClipSubkind>(item.subkind).value_or(ClipSubkind::none);
    // The identity comes from the bytes that are stored, not from what the archive claims.
    clip.contentHash = PasteboardReader::contentHashOf(clip.kind, representations);
    clip.representations = std::move(representations);
    clip.plainText = item.plainText;
    clip.preview = item.preview;
    if (item.source) clip.source = SourceApp{item.source->bundleID, item.source->name};
    clip.thumbnailPNG = std::move(thumbnail);
    clip.totalBytes = item.byteSize;
    clip.capturedAt = item.lastUsedAt;
    return clip;
}

// Stores the items in order, in batches of many clips per store call (one transaction each).
// Progress is reported, and the summary counted, item by item once its batch is stored.
class Run {
public:
    Run(ClipStore& store, const ZipArchiveReader& archive, const HistoryImportLimits& limits,
        std::vector<SnippetFolder> folders, std::int64_t total, const HistoryImporter::Progress& progress)
        : m_store(store), m_archive(archive), m_limits(limits), m_resolver(folders), m_total(total),
          m_progress(progress)
    {
    }

    HistoryImporter::Summary summary;

    void add(const HistoryManifest::Item& item)
    {
        Pending pending{.clip = std::nullopt,
                        .isSnippet = item.isSnippet,
                        .folder = item.snippetFolder,
                        .abbreviation = item.abbreviation,
                        .expansionEnabled = item.expansionEnabled};
        std::vector<Representation> representations;
        representations.reserve(item.representations.size());
        std::int64_t bytes = 0;
        bool readable = true;
        for (const HistoryManifest::Rep& rep : item.representations) {
            if (rep.inlineData) {
                bytes += rep.inlineData->size();
                representations.push_back({rep.uti, *rep.inlineData});
                continue;
            }
            if (!rep.ref) continue;
            auto read = m_archive.read(*rep.ref, m_limits.maxEntryBytes);
            if (!read) {
                readable = false;
                break;
            }
            if (*read) {
                bytes += (*read)->size();
                representations.push_back({rep.uti, std::move(**read)});
            }
        }
        if (readable && !representations.empty()) {
            std::optional<QByteArray> thumbnail;
            if (item.thumb) {
                if (auto read = m_archive.read(*item.thumb, m_limits.maxEntryBytes); read && *read) {
                    bytes += (*read)->size();
                    thumbnail = std::move(**read);
                }
            }
            pending.clip = m_clips.size();
            m_clips.push_back({capturedClip(item, std::move(representations), std::move(thumbnail)),
                               item.createdAt, item.lastUsedAt, item.isSnippet, item.customTitle});
            m_bytes += bytes;
        }
        m_pending.push_back(std::move(pending));
        if (std::int64_t(m_pending.size()) >= m_limits.batchItems || m_bytes >= m_limits.batchBytes) flush();
    }

    // Stores the batch, then counts and reports its items in order.
    void flush()
    {
        if (m_pending.empty()) return;
        const std::vector<StoreResult<ImportOutcome>> outcomes = m_store.importHistoryBatch(m_clips);
        for (const Pending& pending : m_pending) {
            count(pending,
                  pending.clip && *pending.clip < outcomes.size() ? &outcomes[*pending.clip] : nullptr);
            ++m_done;
            if (m_progress) m_progress(m_done, m_total);
        }
        m_pending.clear();
        m_clips.clear();
        m_bytes = 0;
    }

private:
    // An item read from the manifest, waiting for its batch to be stored.
    struct Pending {
        std::optional<std::size_t> clip; // none: its payloads could not be read, or it has none left
        bool isSnippet = false;
        std::optional<QString> folder;
        std::optional<QString> abbreviation;
        std::optional<bool> expansionEnabled;
    };

    void count(const Pending& pending, const StoreResult<ImportOutcome>* outcome)
    {
        if (!outcome || !*outcome) {
            ++summary.failed;
            return;
        }
        const ClipItem* inserted = (*outcome)->insertedClip();
        if (!inserted) {
            ++summary.skipped;
            return;
        }
        ++summary.inserted;
        if (pending.isSnippet) applySnippetSettings(pending, inserted->id);
    }

    // Failures leave the clip stored without the setting.
    void applySnippetSettings(const Pending& pending, ClipStore::ClipID id)
    {
        if (const auto folderID = m_resolver.folderID(pending.folder, m_store))
            (void)m_store.setSnippetFolder({id}, *folderID);
        // An archive from elsewhere adds no live trigger unless it says so: an entry without the
        // switch keeps its abbreviation switched off, for the user to turn on.
        if (pending.abbreviation && !pending.abbreviation->isEmpty())
            (void)m_store.setTextExpansion(id, *pending.abbreviation,
                                           pending.expansionEnabled.value_or(false));
    }

    ClipStore& m_store;
    const ZipArchiveReader& m_archive;
    const HistoryImportLimits& m_limits;
    SnippetFolderNameResolver m_resolver;
    std::int64_t m_total;
    const HistoryImporter::Progress& m_progress;
    std::vector<Pending> m_pending;
    std::vector<HistoryImportClip> m_clips;
    std::int64_t m_bytes = 0;
    std::int64_t m_done = 0;
};

} // namespace history_importer_impl
} // namespace

HistoryImporter::HistoryImporter(std::shared_ptr<ClipStore> store, Limits limits)
    : m_store(std::move(store)), m_limits(limits)
{
}

bool HistoryImporter::isEncryptedArchive(const QString& path)
{
    return HistoryArchiveCrypto::isEncrypted(path);
}

std::expected<HistoryImporter::Summary, HistoryArchiveFailure>
HistoryImporter::importFrom(const QString& path, const std::optional<QString>& password,
                            const Progress& progress, std::stop_token stop) const
{
    using namespace history_importer_impl;

    // The plain copy of a sealed file; its private folder goes when this function returns.
    std::optional<HistoryArchiveCrypto::PlaintextFile> plainCopy;
    if (isEncryptedArchive(path)) {
        if (!password || password->isEmpty())
            return std::unexpected(archiveError(HistoryArchiveError::passwordRequired));
        auto opened = HistoryArchiveCrypto::decryptToPrivateCopy(path, *password, stop);
        if (!opened) {
            if (opened.error().kind == HistoryArchiveCrypto::Error::Kind::cancelled)
                return std::unexpected(Failure{Failure::Cancelled{}});
            return std::unexpected(archiveError(opened.error().isCipherError()
                                                    ? HistoryArchiveError::wrongPassword
                                                    : HistoryArchiveError::malformedManifest));
        }
        plainCopy = std::move(*opened);
    }

    const auto archive = ZipArchiveReader::open(plainCopy ? plainCopy->path() : path);
    if (!archive) return std::unexpected(archiveError(HistoryArchiveError::archiveUnavailable));
    if (archive->totalDeclaredSize() > std::uint64_t(m_limits.maxTotalBytes))
        return std::unexpected(archiveError(HistoryArchiveError::malformedManifest));

    // First pass: the whole manifest is checked before anything is stored.
    auto checked = readManifest(
        *archive, m_limits,
        [&](std::int64_t, HistoryManifest::Item&& item) {
            return !stop.stop_requested() && entriesAcceptable(*archive, m_limits.maxEntryBytes, item);
        },
        stop);
    if (!checked) return std::unexpected(checked.error());

    const std::int64_t total = checked->itemCount;
    if (progress) progress(0, total);

    Run run(*m_store, *archive, m_limits, m_store->snippetFolders().value_or(std::vector<SnippetFolder>()),
            total, progress);
    auto stored = readManifest(
        *archive, m_limits,
        [&](std::int64_t, HistoryManifest::Item&& item) {
            if (stop.stop_requested()) return false;
            run.add(item);
            return true;
        },
        stop);
    if (!stored) return std::unexpected(stored.error());
    run.flush();
    return run.summary;
}

} // namespace tulvo
