#include "storage/ClipSearchIndex.h"

#include "storage/StorageDiagnostics.h"

#include <sqlite3.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_search_index_impl {

// The trigram tokenizer indexes every run of three characters, ASCII and non-ASCII letters folded
// to lower case (no other folding), so a text's trigrams are in every text that contains it.
// `content=''` stores no copy of the texts, `detail=none` no positions: the index only answers
// "which clips have all these trigrams".
constexpr std::string_view kCreateTable =
    "CREATE VIRTUAL TABLE clip_search USING fts5(plain_text, ocr_text, preview, custom_title, source_name, "
    "content='', detail=none, tokenize='trigram')";

// An index without stored texts forgets an entry only when told the texts it was made from: the
// old row's values.
constexpr std::string_view kCreateInsertTrigger =
    "CREATE TRIGGER clip_search_insert AFTER INSERT ON clip_item BEGIN "
    "INSERT INTO clip_search (rowid, plain_text, ocr_text, preview, custom_title, source_name) "
    "VALUES (new.id, new.plain_text, new.ocr_text, new.preview, new.custom_title, new.source_name); END";
constexpr std::string_view kCreateDeleteTrigger =
    "CREATE TRIGGER clip_search_delete AFTER DELETE ON clip_item BEGIN "
    "INSERT INTO clip_search (clip_search, rowid, plain_text, ocr_text, preview, custom_title, source_name) "
    "VALUES ('delete', old.id, old.plain_text, old.ocr_text, old.preview, old.custom_title, "
    "old.source_name); END";
// Only writes of an indexed column reach the index: moving a clip to the top does not.
constexpr std::string_view kCreateUpdateTrigger =
    "CREATE TRIGGER clip_search_update AFTER UPDATE OF id, plain_text, ocr_text, preview, custom_title, "
    "source_name ON clip_item BEGIN "
    "INSERT INTO clip_search (clip_search, rowid, plain_text, ocr_text, preview, custom_title, source_name) "
    "VALUES ('delete', old.id, old.plain_text, old.ocr_text, old.preview, old.custom_title, "
    "old.source_name); "
    "INSERT INTO clip_search (rowid, plain_text, ocr_text, preview, custom_title, source_name) "
    "VALUES (new.id, new.plain_text, new.ocr_text, new.preview, new.custom_title, new.source_name); END";

constexpr std::array<std::string_view, 3> kTriggerNames = {"clip_search_insert", "clip_search_delete",
                                                           "clip_search_update"};

// The tables FTS5 keeps for the index.
constexpr std::array<std::string_view, 5> kShadowTables = {"clip_search_data", "clip_search_idx",
                                                           "clip_search_docsize", "clip_search_config",
                                                           "clip_search_content"};

constexpr std::string_view kFill =
    "INSERT INTO clip_search (rowid, plain_text, ocr_text, preview, custom_title, source_name) "
    "SELECT id, plain_text, ocr_text, preview, custom_title, source_name FROM clip_item";

// The first and last ids of the index and of clip_item. Both minimum and maximum are one step down
// a b-tree: FTS5 walks its entries in rowid order, SQLite stops at the first.
constexpr std::string_view kEnds =
    "SELECT (SELECT MIN(rowid) FROM clip_search), (SELECT MAX(rowid) FROM clip_search), "
    "(SELECT MIN(id) FROM clip_item), (SELECT MAX(id) FROM clip_item)";

// How SQLite and FTS5 report an index they cannot open: its configuration gone or of an unknown
// version, one of its tables gone.
constexpr std::array<QLatin1StringView, 4> kUnopenableMessages = {
    QLatin1StringView("invalid fts5 file format"),
    QLatin1StringView("vtable constructor failed: clip_search"),
    QLatin1StringView("no such table: main.clip_search"), QLatin1StringView("no such table: clip_search")};

// The index narrows a search only from three characters: shorter texts have no trigram.
constexpr qsizetype kTrigramLength = 3;
// Beyond this many bytes the LIKE pattern could pass SQLite's pattern length limit (50,000 bytes),
// where LIKE reports an error instead of a result; such texts are left to LIKE alone.
constexpr qsizetype kLongestIndexedTextBytes = 16 * 1024;

// FTS5 string syntax: the text in double quotes, inner double quotes doubled.
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

db::Result<void> executeAll(db::Connection& connection, std::initializer_list<std::string_view> statements)
{
    for (const auto sql : statements) {
        if (auto done = connection.execute(sql); !done) return done;
    }
    return {};
}

// Removes the index when SQLite cannot open it to drop it (its configuration is gone or from an
// unknown version): its schema row goes directly, then its tables.
db::Result<void> removeUnopenableTable(db::Connection& connection)
{
    if (auto done =
            executeAll(connection, {"PRAGMA writable_schema = ON",
                                    "DELETE FROM sqlite_master WHERE type = 'table' AND name = 'clip_search'",
                                    "PRAGMA writable_schema = RESET"});
        !done) {
        (void)connection.execute("PRAGMA writable_schema = RESET");
        return done;
    }
    for (const auto table : kShadowTables) {
        if (auto dropped = connection.execute("DROP TABLE IF EXISTS " + std::string(table)); !dropped)
            return dropped;
    }
    return {};
}

} // namespace clip_search_index_impl
} // namespace

std::optional<QString> ClipSearchIndex::matchExpression(const QString& text)
{
    namespace impl = clip_search_index_impl;
    if (text.contains(QChar(u'\0'))) return std::nullopt;
    // What SQLite receives: unpaired surrogates arrive as replacement characters, as in LIKE.
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > impl::kLongestIndexedTextBytes) return std::nullopt;
    const QList<uint> characters = QString::fromUtf8(utf8).toUcs4();
    if (characters.size() < impl::kTrigramLength) return std::nullopt;

    // Trigrams side by side, the last one ending with the text: every character is in one. More
    // trigrams would narrow the candidates little and cost a document list each.
    QStringList trigrams;
    QSet<QString> seen;
    const qsizetype count = characters.size();
    for (qsizetype at = 0; at < count; at += impl::kTrigramLength) {
        const qsizetype start = std::min(at, count - impl::kTrigramLength);
        const QString trigram = QString::fromUcs4(
            reinterpret_cast<const char32_t*>(characters.constData() + start), impl::kTrigramLength);
        if (seen.contains(trigram)) continue;
        seen.insert(trigram);
        trigrams << impl::quoted(trigram);
    }
    return trigrams.join(QStringLiteral(" AND "));
}

db::Result<void> ClipSearchIndex::rebuild(db::Connection& connection)
{
    namespace impl = clip_search_index_impl;
    for (const auto trigger : impl::kTriggerNames) {
        if (auto dropped = connection.execute("DROP TRIGGER IF EXISTS " + std::string(trigger)); !dropped)
            return dropped;
    }
    if (!connection.execute("DROP TABLE IF EXISTS clip_search")) {
        if (auto removed = impl::removeUnopenableTable(connection); !removed) return removed;
    }
    // Tables of an index whose schema row is gone.
    for (const auto table : impl::kShadowTables) {
        if (auto dropped = connection.execute("DROP TABLE IF EXISTS " + std::string(table)); !dropped)
            return dropped;
    }
    return impl::executeAll(connection, {impl::kCreateTable, impl::kFill, impl::kCreateInsertTrigger,
                                         impl::kCreateDeleteTrigger, impl::kCreateUpdateTrigger});
}

db::Result<bool> ClipSearchIndex::passesQuickChecks(db::Connection& connection)
{
    namespace impl = clip_search_index_impl;
    auto present = connection.fetchOne(
        "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'clip_search'), "
        "(SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'clip_item' AND name IN "
        "('clip_search_insert', 'clip_search_delete', 'clip_search_update'))");
    if (!present) return std::unexpected(present.error());
    if (!*present || (*present)->int64(0) != 1 ||
        (*present)->int64(1) != static_cast<std::int64_t>(impl::kTriggerNames.size())) {
        return false;
    }
    // The ends, not the counts: counting reads every entry (about 7 ms at 100,000 clips, and 25 ms
    // more to count the clips). Any failure to open the index means damage, whatever the code.
    auto ends = connection.fetchOne(impl::kEnds);
    if (!ends || !*ends) return false;
    const db::Row& row = **ends;
    return row.value(0) == row.value(2) && row.value(1) == row.value(3);
}

db::Result<bool> ClipSearchIndex::repair(db::Pool& pool)
{
    return pool.write<bool>([](db::Connection& connection) -> db::Result<bool> {
        auto intact = passesQuickChecks(connection);
        if (!intact) return std::unexpected(intact.error());
        if (*intact) return false;
        StorageDiagnostics::log([] { return QStringLiteral("search index damaged or missing: rebuilding"); });
        if (auto rebuilt = rebuild(connection); !rebuilt) return std::unexpected(rebuilt.error());
        return true;
    });
}

bool ClipSearchIndex::isDamage(const db::Error& error)
{
    namespace impl = clip_search_index_impl;
    switch (error.code & 0xff) {
    case SQLITE_CORRUPT: return true;
    case SQLITE_ERROR:
        return std::ranges::any_of(impl::kUnopenableMessages, [&](const QLatin1StringView message) {
            return error.message.startsWith(message);
        });
    default: return false;
    }
}

db::Result<void> ClipSearchIndex::rebuildAfterDamage(db::Pool& pool, const db::Error& damage)
{
    StorageDiagnostics::log([&] {
        return QStringLiteral("search failed on a damaged search index (SQLite error %1): rebuilding")
            .arg(damage.code);
    });
    auto rebuilt = pool.write<void>([](db::Connection& connection) { return rebuild(connection); });
    if (!rebuilt) {
        StorageDiagnostics::log([&] {
            return QStringLiteral("cannot rebuild the search index: ") + rebuilt.error().description();
        });
    }
    return rebuilt;
}

} // namespace tulvo
