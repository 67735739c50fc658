#pragma once

// A real history for the panel's tests: a migrated SQLite database in a temporary folder, its
// observations re-read on the test's executor and its times on the test's clock.

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::panel_testing {

struct SQLiteHistory {
    // False (with a test failure) when the database cannot be made.
    bool open(const std::shared_ptr<ManualClock>& clock, const std::shared_ptr<ManualExecutor>& executor)
    {
        EXPECT_TRUE(folder.isValid());
        auto opened = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")), executor);
        EXPECT_TRUE(opened.has_value()) << opened.error().description().toStdString();
        if (!opened) return false;
        pool = *opened;
        const auto migrated = Migrations::migrate(*pool);
        EXPECT_TRUE(migrated.has_value()) << migrated.error().description().toStdString();
        if (!migrated) return false;
        store = std::make_shared<ClipStoreSQLite>(pool, clock, folder.filePath(QStringLiteral("thumbs")));
        return true;
    }

    // A copied plain text of the given kind that claims `bytes` as its size.
    static CapturedClip copied(ClipKind kind, const QString& text, std::int64_t bytes, TimePoint at)
    {
        CapturedClip clip;
        clip.kind = kind;
        clip.representations.push_back({UTI::plainText, text.toUtf8()});
        clip.plainText = text;
        clip.preview = text;
        clip.contentHash = ContentHash::text(text);
        clip.totalBytes = bytes;
        clip.capturedAt = at;
        return clip;
    }

    // The store first (its work may still use the pool), then the database.
    void close()
    {
        store.reset();
        pool.reset();
    }

    QTemporaryDir folder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> store;
};

} // namespace tulvo::panel_testing
