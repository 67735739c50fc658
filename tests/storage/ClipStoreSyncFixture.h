#pragma once

// A real store for the tests of its sync operations, with helpers that put clip rows into the sync
// states those operations read (record names, origins, asset states, deletion times) and read them
// back.

#include "StoreFixture.h"

#include "core/SyncClocks.h"
#include "storage/ClipIdStatements.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tulvo::testing {

class ClipStoreSyncFixture : public StoreFixture {
protected:
    static constexpr double kDay = 86400.0;

    // A text clip stored at `at` and left clean, so each test dirties what it needs.
    std::int64_t cleanText(const QString& text, TimePoint at)
    {
        const std::int64_t id = ingestText(text, at).id;
        set(id, "sync_state = 0");
        return id;
    }

    // Sets columns of one clip row: `assignments` is the SET list of an UPDATE.
    void set(std::int64_t id, const std::string& assignments, db::Arguments arguments = {})
    {
        arguments.emplace_back(id);
        exec("UPDATE clip_item SET " + assignments + " WHERE id = ?", arguments);
    }

    std::int64_t intColumn(std::int64_t id, const std::string& column) const
    {
        return scalarInt("SELECT " + column + " FROM clip_item WHERE id = ?", {id});
    }
    std::optional<QString> textColumn(std::int64_t id, const std::string& column) const
    {
        return scalarText("SELECT " + column + " FROM clip_item WHERE id = ?", {id});
    }
    bool isNull(std::int64_t id, const std::string& column) const
    {
        return !scalar("SELECT " + column + " FROM clip_item WHERE id = ?", {id}).has_value();
    }
    bool exists(std::int64_t id) const
    {
        return scalarInt("SELECT COUNT(*) FROM clip_item WHERE id = ?", {id}) == 1;
    }

    // The deletion queue, sorted.
    QStringList queuedDeletes() const
    {
        QStringList names;
        for (const db::Row& row : rows("SELECT record_name FROM sync_pending_delete"))
            names << row.text(0);
        names.sort();
        return names;
    }

    void queueDelete(const QString& name)
    {
        exec("INSERT OR IGNORE INTO sync_pending_delete (record_name) VALUES (?)", {name});
    }

    // Makes every statement of `kind` (INSERT, UPDATE or DELETE) on `table` fail, to show that an
    // operation touches nothing (or rolls back) where it must.
    void refuse(const std::string& kind, const std::string& table)
    {
        exec("CREATE TRIGGER refuse_" + kind + "_" + table + " BEFORE " + kind + " ON " + table +
             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    // From here on, counts the store's local-mutation callbacks in `mutations`.
    void countMutationsFromNow()
    {
        mutations = 0;
        store->setOnLocalMutation([this] { ++mutations; });
    }

    std::string failureText(const StoreFailure& failure) const { return failure.description().toStdString(); }

    int mutations = 0;
};

} // namespace tulvo::testing
