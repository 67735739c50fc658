#pragma once

// A real store for the tests of the operations that move clips' originals and apply other devices'
// changes: on top of the sync fixture's row helpers, image and file clips in the sync states those
// operations read, files on disk, and readers of the representations they leave.

#include "ClipStoreSyncFixture.h"

#include "syncdata/ClipSyncStoring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tulvo::testing {

class SyncOriginalsFixture : public ClipStoreSyncFixture {
protected:
    std::optional<QByteArray> blobColumn(std::int64_t id, const std::string& column) const
    {
        auto value = scalar("SELECT " + column + " FROM clip_item WHERE id = ?", {id});
        if (!value) return std::nullopt;
        return std::get<QByteArray>(*value);
    }
    std::int64_t representationCount(std::int64_t id) const
    {
        return scalarInt("SELECT COUNT(*) FROM clip_rep WHERE item_id = ?", {id});
    }

    // An image clip with these representations, stored at `at`.
    std::int64_t imageClip(const std::vector<std::pair<QString, QByteArray>>& representations, TimePoint at)
    {
        ClipBuilder builder =
            ClipBuilder::data(representations.front().first, representations.front().second, ClipKind::image);
        for (std::size_t i = 1; i < representations.size(); ++i)
            builder.representation(representations[i].first, representations[i].second);
        auto stored = store->ingest(builder.capturedAt(at));
        EXPECT_TRUE(stored.has_value()) << (stored ? "" : stored.error().description().toStdString());
        return stored ? stored->id : 0;
    }

    // A file clip with one file-URL representation per path.
    std::int64_t fileClip(const QStringList& paths, TimePoint at, ClipSubkind subkind = ClipSubkind::none)
    {
        ClipBuilder builder = ClipBuilder::data(UTI::fileURL, QUrl::fromLocalFile(paths.front()).toEncoded(),
                                                ClipKind::fileURL);
        for (qsizetype i = 1; i < paths.size(); ++i)
            builder.representation(UTI::fileURL, QUrl::fromLocalFile(paths[i]).toEncoded());
        builder.subkind(subkind).capturedAt(at);
        auto stored = store->ingest(builder);
        EXPECT_TRUE(stored.has_value()) << (stored ? "" : stored.error().description().toStdString());
        return stored ? stored->id : 0;
    }

    // The clip's record is in the cloud and clean, with a record name and a key, its original
    // still pending: what the upload queues wait for.
    void makeDue(std::int64_t id, const QString& recordName, bool withKey = true)
    {
        set(id, "sync_uuid = ?, sync_state = 0, sync_asset_state = 0", {recordName});
        if (withKey) set(id, "sync_asset_key = ?", {keyOf(recordName)});
    }

    static QByteArray keyOf(const QString& recordName)
    {
        return recordName.toUtf8().leftJustified(32, 'k', true);
    }

    static QByteArray filled(qsizetype size, char byte) { return QByteArray(size, byte); }

    // Writes a file below the test folder (making its folders); its absolute path.
    QString writeFile(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = folder.filePath(relativePath);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QString syncedFilesPath() const { return folder.filePath(QStringLiteral("SyncedFiles")); }

    // The attachment file of the clip's representation of that type.
    QString attachmentFile(std::int64_t id, const QString& uti) const
    {
        auto relative = scalarText("SELECT file_path FROM clip_rep WHERE item_id = ? AND uti = ?", {id, uti});
        EXPECT_TRUE(relative.has_value());
        return QDir(attachmentsPath()).filePath(relative.value_or(QString()));
    }

    // The file URLs a clip's representations hold, in row order.
    QStringList representationURLs(std::int64_t id) const
    {
        QStringList urls;
        for (const db::Row& row : rows(
                 "SELECT inline FROM clip_rep WHERE item_id = ? AND uti = ? ORDER BY id", {id, UTI::fileURL}))
            urls << QString::fromUtf8(row.blob(0));
        return urls;
    }

    static QString urlOf(const QString& path)
    {
        return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    }
};

} // namespace tulvo::testing
