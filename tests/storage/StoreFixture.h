#pragma once

// A real store on a fresh, migrated database in a temporary folder, with an attachment store, a
// thumbnail folder and a hand-driven clock; plus a builder of captured clips.
//
// The test program is a unity build: derive a suite class per file (class IngestTest : public
// StoreFixture {}) instead of using StoreFixture as the suite name everywhere, and keep helpers in
// a uniquely named namespace.

#include "core/ClipItem.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/ManualClock.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Database.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tulvo::testing {

// Builds a CapturedClip. The content hash and total size follow the representations unless set.
class ClipBuilder {
public:
    // A text copy: one UTF-8 representation, the text as plain text and preview, its text hash.
    static ClipBuilder text(const QString& text)
    {
        ClipBuilder builder;
        builder.m_clip.kind = ClipKind::text;
        builder.m_clip.representations.push_back({UTI::plainText, text.toUtf8()});
        builder.m_clip.plainText = text;
        builder.m_clip.preview = text;
        builder.m_hash = ContentHash::text(text);
        return builder;
    }

    // A copy of raw bytes of one type (no plain text); preview "<uti>", hashed by representation.
    static ClipBuilder data(const QString& uti, const QByteArray& bytes, ClipKind kind = ClipKind::other)
    {
        ClipBuilder builder;
        builder.m_clip.kind = kind;
        builder.m_clip.representations.push_back({uti, bytes});
        builder.m_clip.preview = uti;
        return builder;
    }

    ClipBuilder& kind(ClipKind kind)
    {
        m_clip.kind = kind;
        return *this;
    }
    ClipBuilder& subkind(ClipSubkind subkind)
    {
        m_clip.subkind = subkind;
        return *this;
    }
    ClipBuilder& preview(const QString& preview)
    {
        m_clip.preview = preview;
        return *this;
    }
    ClipBuilder& plainText(const std::optional<QString>& text)
    {
        m_clip.plainText = text;
        return *this;
    }
    // Adds a representation after the existing ones.
    ClipBuilder& representation(const QString& uti, const QByteArray& bytes)
    {
        m_clip.representations.push_back({uti, bytes});
        return *this;
    }
    ClipBuilder& noRepresentations()
    {
        m_clip.representations.clear();
        return *this;
    }
    ClipBuilder& source(const std::optional<QString>& bundleID, const std::optional<QString>& name)
    {
        m_clip.source = SourceApp{bundleID, name};
        return *this;
    }
    ClipBuilder& thumbnail(const QByteArray& png)
    {
        m_clip.thumbnailPNG = png;
        return *this;
    }
    ClipBuilder& contentHash(const QString& hash)
    {
        m_hash = hash;
        return *this;
    }
    ClipBuilder& totalBytes(std::int64_t bytes)
    {
        m_totalBytes = bytes;
        return *this;
    }
    ClipBuilder& capturedAt(TimePoint at)
    {
        m_clip.capturedAt = at;
        return *this;
    }

    CapturedClip build() const
    {
        CapturedClip clip = m_clip;
        clip.contentHash = m_hash ? *m_hash : ContentHash::representations(clip.representations);
        if (m_totalBytes) {
            clip.totalBytes = *m_totalBytes;
        } else {
            clip.totalBytes = 0;
            for (const Representation& representation : clip.representations) {
                clip.totalBytes += representation.byteSize();
            }
        }
        return clip;
    }

    operator CapturedClip() const { return build(); }

private:
    CapturedClip m_clip;
    std::optional<QString> m_hash;
    std::optional<std::int64_t> m_totalBytes;
};

class StoreFixture : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr TimePoint kStartTime = 1'700'000'000.0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        if (const QString& migrated = migratedTemplate(); !migrated.isEmpty()) {
            ASSERT_TRUE(QFile::copy(migrated, databasePath()));
        }
        auto opened = TulvoDatabase::makePool(databasePath());
        ASSERT_TRUE(opened.has_value()) << opened.error().description().toStdString();
        pool = *opened;
        auto migrated = Migrations::migrate(*pool);
        ASSERT_TRUE(migrated.has_value()) << migrated.error().description().toStdString();
        auto attachmentStore = AttachmentStore::open(attachmentsPath());
        ASSERT_TRUE(attachmentStore.has_value());
        attachments = *attachmentStore;
        clock = std::make_shared<ManualClock>(kStartTime);
        store = makeStore(attachments);
    }

    void TearDown() override
    {
        store.reset();
        pool.reset();
    }

    // Migrating a fresh database is most of a test's set-up time: one database is migrated once per
    // process and every test starts from a copy (the migration then finds nothing to do).
    static const QString& migratedTemplate()
    {
        static QTemporaryDir templateFolder;
        static const QString path = [] {
            if (!templateFolder.isValid()) return QString();
            const QString file = templateFolder.filePath(QStringLiteral("template.sqlite"));
            auto pool = TulvoDatabase::makePool(file);
            if (!pool || !Migrations::migrate(**pool)) return QString();
            // Closing the last connection folds the write-ahead log into the file.
            return file;
        }();
        return path;
    }

    // A second store on the same database, e.g. one without an attachment store.
    std::unique_ptr<ClipStoreSQLite> makeStore(std::shared_ptr<AttachmentStoring> attachmentStore) const
    {
        return std::make_unique<ClipStoreSQLite>(pool, clock, thumbsPath(), std::move(attachmentStore));
    }

    QString databasePath() const { return folder.filePath(QStringLiteral("Tulvo.sqlite")); }
    QString attachmentsPath() const { return folder.filePath(QStringLiteral("attachments")); }
    QString thumbsPath() const { return folder.filePath(QStringLiteral("thumbs")); }

    // Runs one statement in its own write transaction; fails the test on error.
    void exec(std::string_view sql, const db::Arguments& arguments = {})
    {
        auto done = pool->write<void>([&](db::Connection& c) { return c.execute(sql, arguments); });
        ASSERT_TRUE(done.has_value()) << done.error().description().toStdString();
    }

    // Every row of a query, read on a reader.
    std::vector<db::Row> rows(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        auto fetched =
            pool->read<std::vector<db::Row>>([&](db::Connection& c) { return c.fetchAll(sql, arguments); });
        EXPECT_TRUE(fetched.has_value()) << fetched.error().description().toStdString();
        return fetched ? *fetched : std::vector<db::Row>();
    }

    // The first column of the first row; NULL and no row give nothing.
    std::optional<db::Value> scalar(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        auto all = rows(sql, arguments);
        if (all.empty() || all.front().isNull(0)) return std::nullopt;
        return all.front().value(0);
    }

    std::int64_t scalarInt(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        auto value = scalar(sql, arguments);
        return value ? std::get<std::int64_t>(*value) : 0;
    }

    std::optional<QString> scalarText(std::string_view sql, const db::Arguments& arguments = {}) const
    {
        auto value = scalar(sql, arguments);
        if (!value) return std::nullopt;
        return std::get<QString>(*value);
    }

    // Stores a text copy at the given time; fails the test on error.
    ClipItem ingestText(const QString& text, TimePoint at)
    {
        auto stored = store->ingest(ClipBuilder::text(text).capturedAt(at));
        EXPECT_TRUE(stored.has_value()) << (stored ? "" : stored.error().description().toStdString());
        return stored ? *stored : ClipItem{};
    }

    QTemporaryDir folder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<AttachmentStore> attachments;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<ClipStoreSQLite> store;
};

} // namespace tulvo::testing
