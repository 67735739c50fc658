#include "storage/ClipStoreSQLite.h"

#include "core/AttachmentStoring.h"
#include "core/ClipColor.h"
#include "core/Clock.h"
#include "core/PlainText.h"
#include "core/TextRules.h"
#include "core/TitleHeuristic.h"
#include "core/UTI.h"
#include "storage/ClipRows.h"
#include "storage/ClipSearchIndex.h"
#include "storage/RepresentationIO.h"
#include "storage/StoreTransaction.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_store_reads_impl {

// Bytes of an inline text that the candidate list decodes.
constexpr int kCandidatePrefixBytes = 512;

// Whether a representation holds data. length() of a BLOB comes from the record's header; a test
// of the value itself (IS NOT NULL, substr) reads every page of it, megabytes for a large text.
// The starts of inline texts are read in place (db::readValueRange).
constexpr std::string_view kTextCandidates =
    "SELECT cr.id, cr.uti, cr.file_path, cr.byte_size\n"
    "FROM clip_rep cr\n"
    "WHERE cr.item_id = ?\n"
    "  AND (length(cr.inline) IS NOT NULL OR cr.file_path IS NOT NULL)\n"
    "  AND cr.uti IN (?, ?, ?)\n"
    "ORDER BY CASE cr.uti\n"
    "  WHEN ? THEN 0 WHEN ? THEN 1 WHEN ? THEN 2 ELSE 3 END, cr.id";

constexpr std::string_view kBestTextRepresentation =
    "SELECT id, uti, file_path, byte_size\n"
    "FROM clip_rep\n"
    "WHERE item_id = ?\n"
    "  AND uti IN (?, ?, ?)\n"
    "  AND (length(inline) IS NOT NULL OR file_path IS NOT NULL)\n"
    "ORDER BY CASE uti\n"
    "  WHEN ? THEN 0 WHEN ? THEN 1 WHEN ? THEN 2 ELSE 3 END, id\n"
    "LIMIT 1";

constexpr std::string_view kLivePreview = "SELECT preview FROM clip_item WHERE id = ? AND deleted_at IS NULL";
constexpr std::string_view kRepresentationRows =
    "SELECT uti, inline, file_path FROM clip_rep WHERE item_id = ? ORDER BY id";

// Every row as a clip, in row order; the first row that does not map fails the whole read.
db::Result<std::vector<ClipItem>> mapClipItems(const std::vector<db::Row>& rows)
{
    std::vector<ClipItem> items;
    items.reserve(rows.size());
    for (const db::Row& row : rows) {
        auto item = mapClipItem(row);
        if (!item) return std::unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

// Bytes of a representation's inline data, read in place.
db::Result<QByteArray> inlineRange(db::Connection& connection, std::int64_t repID, std::int64_t offset,
                                   std::int64_t maxBytes)
{
    return db::readValueRange(connection, "clip_rep", "inline", repID, offset, maxBytes);
}

// One text representation of a clip.
struct StoredTextRepMeta {
    std::int64_t repID = 0;
    QString uti;
    std::optional<QString> filePath;
    std::int64_t byteSize = 0;
};

struct TextCandidate {
    StoredTextRepMeta meta;
    QString text; // decoded start of an inline text; empty for a file
};

// The text types in rank order, twice: the IN list and the ORDER BY cases.
void appendTextTypes(db::Arguments& arguments)
{
    for (const QString* uti : {&UTI::plainText, &UTI::text, &UTI::utf16PlainText})
        arguments.emplace_back(*uti);
}

db::Result<std::vector<TextCandidate>> storedTextRepCandidates(db::Connection& connection,
                                                               std::int64_t itemID)
{
    db::Arguments arguments{itemID};
    appendTextTypes(arguments);
    appendTextTypes(arguments);
    auto rows = connection.fetchAll(kTextCandidates, arguments);
    if (!rows) return std::unexpected(rows.error());
    std::vector<TextCandidate> candidates;
    candidates.reserve(rows->size());
    for (const db::Row& row : *rows) {
        TextCandidate candidate;
        candidate.meta = {row.int64(0), row.text(1), row.optionalText(2), row.int64(3)};
        if (!candidate.meta.filePath) {
            auto prefix = inlineRange(connection, candidate.meta.repID, 0, kCandidatePrefixBytes);
            if (!prefix) return std::unexpected(prefix.error());
            candidate.text = PlainTextDecoding::decodePrefix(*prefix, candidate.meta.uti).value_or(QString());
        }
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

db::Result<std::vector<ClipItem>> enrichColorListPreviews(std::vector<ClipItem> items,
                                                          db::Connection& connection)
{
    for (ClipItem& item : items) {
        if (!item.showsColorTile()) continue;
        auto candidates = storedTextRepCandidates(connection, item.id);
        if (!candidates) return std::unexpected(candidates.error());
        QStringList texts{item.preview};
        for (const TextCandidate& candidate : *candidates)
            texts.append(candidate.text);
        if (auto preferred = ClipColor::preferredDisplayText(texts);
            preferred && *preferred != item.preview) {
            item = item.withPreview(*preferred);
        }
    }
    return items;
}

db::Result<std::optional<StoredTextRepMeta>> preferredTextRepresentationMeta(db::Connection& connection,
                                                                             std::int64_t itemID)
{
    auto candidates = storedTextRepCandidates(connection, itemID);
    if (!candidates) return std::unexpected(candidates.error());
    if (candidates->empty()) return std::optional<StoredTextRepMeta>();
    QStringList texts;
    for (const TextCandidate& candidate : *candidates) {
        if (!candidate.text.isEmpty()) texts.append(candidate.text);
    }
    // A colour copied in several notations streams the notation its tile shows.
    if (auto preferred = ClipColor::preferredDisplayText(texts)) {
        for (const TextCandidate& candidate : *candidates) {
            if (!candidate.text.isEmpty() && TitleHeuristic::title(candidate.text) == *preferred) {
                return std::optional<StoredTextRepMeta>(candidate.meta);
            }
        }
    }
    return std::optional<StoredTextRepMeta>(candidates->front().meta);
}

RepresentationIO::DecodedChunk decodeChunkData(QByteArray bytes, const QString& uti, bool isFinal)
{
    if (uti != UTI::utf16PlainText) return RepresentationIO::decodeUTF8Chunk(bytes, isFinal);
    // The odd last byte belongs to the next chunk.
    if (!isFinal && bytes.size() % 2 != 0) bytes.chop(1);
    if (auto text = PlainTextDecoding::decodeUTF16(bytes)) return {*text, bytes.size()};
    // A surrogate pair cut by the chunk boundary: its first half starts the next chunk instead of
    // making this whole chunk undecodable.
    if (!isFinal && bytes.size() >= 2) {
        QByteArray shorter = bytes.chopped(2);
        if (auto text = PlainTextDecoding::decodeUTF16(shorter)) return {*text, shorter.size()};
    }
    return {QString(), bytes.size()};
}

// The filter of count, stats and largest clips: live clips, narrowed by the rule when it compiles.
PageQuery::Condition liveClipFilter(const std::optional<CategoryRule>& rule, double todayStart, double now)
{
    PageQuery::Condition filter{"deleted_at IS NULL", {}};
    if (rule) {
        if (auto condition = PageQuery::compileCategory(*rule, todayStart, now)) {
            filter.sql += " AND " + condition->sql;
            filter.arguments = std::move(condition->arguments);
        }
    }
    return filter;
}

PlainTextChunk emptyFinalChunk(std::int64_t offset, std::int64_t total)
{
    return {QString(), offset, offset, total, true};
}

std::int64_t utf8Size(const QString& text)
{
    return text.toUtf8().size();
}

} // namespace clip_store_reads_impl
} // namespace

double clipstore::startOfDay(TimePoint now)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(std::llround(now * 1000.0));
    return static_cast<double>(local.date().startOfDay().toMSecsSinceEpoch()) / 1000.0;
}

db::Result<ClipPage> clipstore::fetchPage(db::Connection& connection, const PageQuery::Statement& statement,
                                          int limit)
{
    auto rows = connection.fetchAll(statement.sql, statement.arguments);
    if (!rows) return std::unexpected(rows.error());
    auto items = clip_store_reads_impl::mapClipItems(*rows);
    if (!items) return std::unexpected(items.error());
    auto enriched = clip_store_reads_impl::enrichColorListPreviews(std::move(*items), connection);
    if (!enriched) return std::unexpected(enriched.error());

    ClipPage page;
    page.items = std::move(*enriched);
    if (limit > 0 && static_cast<std::size_t>(limit) == page.items.size()) {
        const ClipItem& last = page.items.back();
        const db::Row& lastRow = rows->back();
        const int rankColumn = lastRow.indexOf(u"match_rank");
        int rank = 0;
        if (rankColumn >= 0 && !lastRow.isNull(rankColumn))
            rank = static_cast<int>(lastRow.int64(rankColumn));
        page.next = ClipPage::Cursor{last.lastUsedAt, last.id, rank};
    }
    return page;
}

StoreResult<std::optional<ClipItem>> ClipStoreSQLite::item(ClipID id)
{
    const std::string sql = "SELECT " + std::string(clipstore::itemColumns) +
                            " FROM clip_item WHERE id = ? AND deleted_at IS NULL";
    return clipstore::readTransaction<std::optional<ClipItem>>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<std::optional<ClipItem>> {
            auto row = connection.fetchOne(sql, {id});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return std::optional<ClipItem>();
            auto item = mapClipItem(**row);
            if (!item) return clipstore::databaseFailure(item.error());
            return std::optional<ClipItem>(std::move(*item));
        });
}

StoreResult<ClipPage> ClipStoreSQLite::page(const SearchQuery& query,
                                            const std::optional<CategoryRule>& category,
                                            bool manualSnippetOrder, int limit,
                                            const std::optional<ClipPage::Cursor>& after)
{
    const double now = m_clock->now();
    const PageQuery::Statement statement =
        PageQuery::build(query, category, manualSnippetOrder, limit, after, clipstore::startOfDay(now), now);
    const auto read = [&] {
        return m_writer->read<ClipPage>(
            [&](db::Connection& connection) { return clipstore::fetchPage(connection, statement, limit); });
    };
    auto page = read();
    // A damaged search index is rebuilt once and the search asked again; what fails then is the
    // answer.
    if (!page && statement.usesSearchIndex && ClipSearchIndex::isDamage(page.error()) &&
        ClipSearchIndex::rebuildAfterDamage(*m_writer, page.error())) {
        page = read();
    }
    if (!page) return clipstore::databaseFailure(page.error());
    return std::move(*page);
}

StoreResult<std::int64_t> ClipStoreSQLite::count(const std::optional<CategoryRule>& rule)
{
    const double now = m_clock->now();
    const auto filter = clip_store_reads_impl::liveClipFilter(rule, clipstore::startOfDay(now), now);
    const std::string sql = "SELECT COUNT(*) FROM clip_item WHERE " + filter.sql;
    auto counted = m_writer->read<std::int64_t>([&](db::Connection& connection) -> db::Result<std::int64_t> {
        auto row = connection.fetchOne(sql, filter.arguments);
        if (!row) return std::unexpected(row.error());
        if (!*row || (*row)->isNull(0)) return 0;
        return (*row)->int64(0);
    });
    if (!counted) return clipstore::databaseFailure(counted.error());
    return *counted;
}

StoreResult<ClipStoreStats> ClipStoreSQLite::stats(const std::optional<CategoryRule>& rule)
{
    const double now = m_clock->now();
    const auto filter = clip_store_reads_impl::liveClipFilter(rule, clipstore::startOfDay(now), now);
    const std::string sql =
        "SELECT COUNT(*) AS cnt, COALESCE(SUM(byte_size), 0) AS total\nFROM clip_item WHERE " + filter.sql;
    auto stats =
        m_writer->read<ClipStoreStats>([&](db::Connection& connection) -> db::Result<ClipStoreStats> {
            auto row = connection.fetchOne(sql, filter.arguments);
            if (!row) return std::unexpected(row.error());
            if (!*row) return ClipStoreStats{};
            const db::Row& r = **row;
            return ClipStoreStats{r.int64(r.indexOf(u"cnt")), r.int64(r.indexOf(u"total"))};
        });
    if (!stats) return clipstore::databaseFailure(stats.error());
    return *stats;
}

StoreResult<std::vector<ClipItem>> ClipStoreSQLite::largestClips(int limit,
                                                                 const std::optional<CategoryRule>& rule)
{
    if (limit < 1) return std::vector<ClipItem>();
    const double now = m_clock->now();
    auto filter = clip_store_reads_impl::liveClipFilter(rule, clipstore::startOfDay(now), now);
    const std::string sql = "SELECT " + std::string(clipstore::itemColumns) + " FROM clip_item\nWHERE " +
                            filter.sql + "\nORDER BY byte_size DESC, id DESC\nLIMIT ?";
    filter.arguments.emplace_back(std::int64_t{limit});
    auto items = m_writer->read<std::vector<ClipItem>>(
        [&](db::Connection& connection) -> db::Result<std::vector<ClipItem>> {
            auto rows = connection.fetchAll(sql, filter.arguments);
            if (!rows) return std::unexpected(rows.error());
            return clip_store_reads_impl::mapClipItems(*rows);
        });
    if (!items) return clipstore::databaseFailure(items.error());
    return std::move(*items);
}

StoreResult<std::vector<Representation>> ClipStoreSQLite::representations(ClipID id)
{
    auto rows = m_writer->read<std::vector<db::Row>>([&](db::Connection& connection) {
        return connection.fetchAll(clip_store_reads_impl::kRepresentationRows, {id});
    });
    if (!rows) return clipstore::databaseFailure(rows.error());
    std::vector<Representation> representations;
    representations.reserve(rows->size());
    for (const db::Row& row : *rows) {
        if (!row.isNull(1)) {
            representations.push_back({row.text(0), row.blob(1)});
        } else if (!row.isNull(2) && m_attachments) {
            auto bytes = m_attachments->read(row.text(2));
            if (!bytes) return std::unexpected(bytes.error());
            representations.push_back({row.text(0), std::move(*bytes)});
        }
    }
    return representations;
}

StoreResult<std::optional<PlainTextPreview>> ClipStoreSQLite::plainText(ClipID id, std::int64_t limit)
{
    namespace impl = clip_store_reads_impl;
    // The best text representation: the start of its inline data, or its file.
    struct Best {
        QString uti;
        std::optional<QString> filePath;
        std::int64_t totalBytes = 0;
        QByteArray inlinePrefix;
    };
    struct Found {
        QString preview;
        std::optional<Best> best;
    };
    const std::int64_t prefixBytes = std::max<std::int64_t>(limit, 0);
    auto found = m_writer->read<std::optional<Found>>(
        [&](db::Connection& connection) -> db::Result<std::optional<Found>> {
            auto preview = connection.fetchOne(impl::kLivePreview, {id});
            if (!preview) return std::unexpected(preview.error());
            if (!*preview) return std::optional<Found>();
            db::Arguments arguments{id};
            impl::appendTextTypes(arguments);
            impl::appendTextTypes(arguments);
            auto row = connection.fetchOne(impl::kBestTextRepresentation, arguments);
            if (!row) return std::unexpected(row.error());
            Found result{(*preview)->text(0), std::nullopt};
            if (*row) {
                Best best{(*row)->text(1), (*row)->optionalText(2), (*row)->int64(3), {}};
                if (!best.filePath) {
                    auto prefix = impl::inlineRange(connection, (*row)->int64(0), 0, prefixBytes);
                    if (!prefix) return std::unexpected(prefix.error());
                    best.inlinePrefix = std::move(*prefix);
                }
                result.best = std::move(best);
            }
            return std::optional<Found>(std::move(result));
        });
    if (!found) return clipstore::databaseFailure(found.error());
    if (!*found) return std::optional<PlainTextPreview>();

    const Found& clip = **found;
    if (clip.best) {
        const Best& best = *clip.best;
        auto previewOf = [&](const QByteArray& bytes) -> std::optional<PlainTextPreview> {
            const QString text = PlainTextDecoding::decodePrefix(bytes, best.uti).value_or(QString());
            if (text.isEmpty()) return std::nullopt;
            return PlainTextPreview::make(text, best.totalBytes, limit);
        };
        if (best.filePath) {
            // An unreadable file falls back to the stored preview text.
            if (m_attachments)
                if (auto bytes = m_attachments->readPrefix(*best.filePath, prefixBytes))
                    if (auto preview = previewOf(*bytes)) return preview;
        } else if (auto preview = previewOf(best.inlinePrefix)) {
            return preview;
        }
    }
    return std::optional<PlainTextPreview>(
        PlainTextPreview{clip.preview, false, text::graphemeCount(clip.preview)});
}

StoreResult<std::optional<PlainTextChunk>> ClipStoreSQLite::plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                                           std::int64_t maxBytes)
{
    namespace impl = clip_store_reads_impl;
    if (maxBytes < 1) return std::optional<PlainTextChunk>();

    auto meta = m_writer->read<std::optional<impl::StoredTextRepMeta>>(
        [&](db::Connection& connection) { return impl::preferredTextRepresentationMeta(connection, id); });
    if (!meta) return clipstore::databaseFailure(meta.error());

    if (*meta) {
        const impl::StoredTextRepMeta& rep = **meta;
        const std::int64_t total = rep.byteSize;
        if (byteOffset >= total)
            return std::optional<PlainTextChunk>(impl::emptyFinalChunk(byteOffset, total));

        QByteArray bytes;
        if (rep.filePath && m_attachments) {
            auto read = m_attachments->readRange(*rep.filePath, byteOffset, maxBytes);
            if (!read) return std::unexpected(read.error());
            bytes = std::move(*read);
        } else {
            auto read = m_writer->read<QByteArray>([&](db::Connection& connection) -> db::Result<QByteArray> {
                return impl::inlineRange(connection, rep.repID, byteOffset, maxBytes);
            });
            if (!read) return clipstore::databaseFailure(read.error());
            bytes = std::move(*read);
        }
        if (bytes.isEmpty()) return std::optional<PlainTextChunk>(impl::emptyFinalChunk(byteOffset, total));

        const bool isFinal = byteOffset + bytes.size() >= total;
        const auto decoded = impl::decodeChunkData(bytes, rep.uti, isFinal);
        const std::int64_t next = byteOffset + decoded.consumedBytes;
        return std::optional<PlainTextChunk>(PlainTextChunk{decoded.text, byteOffset, next, total,
                                                            next >= total || decoded.consumedBytes == 0});
    }

    auto preview = m_writer->read<std::optional<QString>>(
        [&](db::Connection& connection) -> db::Result<std::optional<QString>> {
            auto row = connection.fetchOne(impl::kLivePreview, {id});
            if (!row) return std::unexpected(row.error());
            if (!*row) return std::optional<QString>();
            return (*row)->optionalText(0);
        });
    if (!preview) return clipstore::databaseFailure(preview.error());
    if (!*preview) return std::optional<PlainTextChunk>();
    const std::int64_t total = impl::utf8Size(**preview);
    if (byteOffset >= 1) return std::optional<PlainTextChunk>(impl::emptyFinalChunk(byteOffset, total));
    return std::optional<PlainTextChunk>(PlainTextChunk{**preview, 0, total, total, true});
}

} // namespace tulvo
