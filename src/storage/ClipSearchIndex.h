#pragma once

// The full-text index that lets a text search stop early: an FTS5 table of character trigrams over
// the texts a search looks in (plain text, recognised text, preview, title, source name), one
// entry per clip_item row under the clip's id, kept in step with clip_item by triggers. It stores
// no text of its own and no positions, so it only says which clips contain every trigram of a
// text: a superset of the clips whose texts contain the text, which the search then checks
// exactly. It is derived data: rebuilt from clip_item when the history opens and it is missing or
// plainly out of step, and when a search finds it damaged.

#include "storage/Database.h"

#include <QString>

#include <optional>
#include <string_view>

namespace tulvo {

class ClipSearchIndex {
public:
    ClipSearchIndex() = delete;

    // The clips whose indexed texts may contain the bound full-text expression, as a condition on
    // clip_item (one argument: the expression). The unary plus keeps SQLite from reading the
    // index's ids as the way into clip_item: it tests them while walking the recency order.
    static constexpr std::string_view membership =
        "+clip_item.id IN (SELECT rowid FROM clip_search WHERE clip_search MATCH ?)";

    // The full-text expression every clip whose texts contain `text` matches, ASCII letters
    // compared without case as LIKE compares them; none when the index cannot narrow the search:
    // texts shorter than three characters, and texts LIKE handles differently from the index (a
    // NUL character, a pattern beyond LIKE's length limit).
    static std::optional<QString> matchExpression(const QString& text);

    // Drops whatever exists of the index, then creates the table and its triggers and fills it
    // from clip_item. Runs inside the caller's write transaction.
    static db::Result<void> rebuild(db::Connection& connection);

    // The checks cheap enough for every opening, none of which reads the index's entries: the table
    // and all its triggers exist, the index opens (its configuration is there and of this version)
    // and its first and last entries are those of the first and last clip_item rows. Damage they
    // cannot see (overwritten blocks, an entry lost between the first and the last) shows when a
    // search reads it: see isDamage.
    static db::Result<bool> passesQuickChecks(db::Connection& connection);

    // Rebuilds the index in one write transaction when it fails the quick checks; says whether it
    // did.
    static db::Result<bool> repair(db::Pool& pool);

    // Whether a statement that reads the index failed because the index is damaged: SQLite reports
    // corruption, or FTS5 cannot open the index (configuration or tables missing, an unknown
    // format version).
    static bool isDamage(const db::Error& error);

    // After a read of the index failed with `damage`: rebuilds the index in one write transaction,
    // logging the failure's code (never its text or any clip content).
    static db::Result<void> rebuildAfterDamage(db::Pool& pool, const db::Error& damage);
};

} // namespace tulvo
