#include "storage/ClipStoreSQLite.h"

#include "core/Clock.h"
#include "core/TextRules.h"
#include "storage/ClipSyncBookkeeping.h"
#include "storage/ObservedStream.h"
#include "storage/StoreTransaction.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tulvo {

namespace folder_detail {
namespace {

constexpr std::string_view kListFolders =
    "SELECT id, name, sort_order, updated_at FROM snippet_folder ORDER BY sort_order, name, id";
constexpr std::string_view kFetchFolder =
    "SELECT id, name, sort_order, updated_at FROM snippet_folder WHERE id = ?";
constexpr std::string_view kNextPosition = "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM snippet_folder";
constexpr std::string_view kInsertFolder =
    "INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES (?,?,?,?)";
constexpr std::string_view kRenameFolder =
    "UPDATE snippet_folder SET name = ?, updated_at = ? WHERE id = ? AND name != ?";
constexpr std::string_view kMoveFolder =
    "UPDATE snippet_folder SET sort_order = ?, updated_at = ? WHERE id = ? AND sort_order != ?";
constexpr std::string_view kDeleteFolder = "DELETE FROM snippet_folder WHERE id = ?";
constexpr std::string_view kClipsInFolder = "SELECT id FROM clip_item WHERE snippet_folder_id = ?";
constexpr std::string_view kClearFolderOfClips =
    "UPDATE clip_item SET snippet_folder_id = NULL WHERE snippet_folder_id = ?";
constexpr std::string_view kSnippetsToMovePrefix =
    "SELECT id FROM clip_item\nWHERE is_snippet = 1 AND id IN (";
constexpr std::string_view kSnippetsToMoveSuffix = ")\n  AND snippet_folder_id IS NOT ?";
constexpr std::string_view kMoveSnippetsPrefix = "UPDATE clip_item SET snippet_folder_id = ? WHERE id IN (";
constexpr std::string_view kLocalFolder =
    "SELECT name, sort_order, updated_at FROM snippet_folder WHERE id = ?";
constexpr std::string_view kApplyRemoteFolder =
    "INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES (?,?,?,?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "  name = excluded.name, sort_order = excluded.sort_order, updated_at = excluded.updated_at";
constexpr std::string_view kFoldersMissingRecord =
    "SELECT id FROM snippet_folder\nWHERE ? || id NOT IN (SELECT record_name FROM sync_ckrecord)";

constexpr std::string_view kReadList = "SELECT value FROM sync_meta WHERE key = ?";
constexpr std::string_view kWriteList =
    "INSERT INTO sync_meta (key, value) VALUES (?,?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kDeleteList = "DELETE FROM sync_meta WHERE key = ?";

// The three folder lists of the sync side, kept in sync_meta.
const QString kPendingSaves = QStringLiteral("snippetFolderPendingSaves");
const QString kTombstones = QStringLiteral("snippetFolderTombstones");
const QString kGraveyard = QStringLiteral("snippetFolderGraveyard");

using IDList = std::vector<QString>;

// Folder times are kept to whole milliseconds so they compare equal after a trip through the cloud.
std::optional<std::int64_t> milliseconds(double seconds)
{
    const double scaled = std::round(seconds * 1000.0);
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(scaled);
}

double roundedToMilliseconds(double seconds)
{
    const auto ms = milliseconds(seconds);
    return ms ? static_cast<double>(*ms) / 1000.0 : seconds;
}

SnippetFolder folderFromRow(const db::Row& row)
{
    return SnippetFolder{row.text(0), row.text(1), row.int64(2), row.real(3)};
}

db::Result<std::vector<SnippetFolder>> fetchSnippetFolders(db::Connection& c)
{
    auto rows = c.fetchAll(kListFolders);
    if (!rows) return std::unexpected(rows.error());
    std::vector<SnippetFolder> folders;
    folders.reserve(rows->size());
    for (const db::Row& row : *rows)
        folders.push_back(folderFromRow(row));
    return folders;
}

// Each id keeps its first position.
IDList withoutRepetitions(const IDList& ids)
{
    IDList result;
    result.reserve(ids.size());
    for (const QString& id : ids) {
        if (std::ranges::find(result, id) == result.end()) result.push_back(id);
    }
    return result;
}

// A missing row or a value that is not a JSON array of strings reads as an empty list.
db::Result<IDList> idList(db::Connection& c, const QString& key)
{
    auto row = c.fetchOne(kReadList, {key});
    if (!row) return std::unexpected(row.error());
    if (!*row) return IDList{};
    QByteArray bytes;
    const db::Value& value = (*row)->value(0);
    if (const auto* blob = std::get_if<QByteArray>(&value)) {
        bytes = *blob;
    } else if (const auto* text = std::get_if<QString>(&value)) {
        bytes = text->toUtf8();
    } else {
        return IDList{};
    }
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_array()) return IDList{};
    IDList ids;
    ids.reserve(json.size());
    for (const auto& element : json) {
        if (!element.is_string()) return IDList{};
        ids.push_back(QString::fromStdString(element.get<std::string>()));
    }
    return ids;
}

db::Result<void> saveIDList(db::Connection& c, const QString& key, const IDList& ids)
{
    const IDList unique = withoutRepetitions(ids);
    if (unique.empty()) return c.execute(kDeleteList, {key});
    nlohmann::json json = nlohmann::json::array();
    for (const QString& id : unique)
        json.push_back(id.toStdString());
    QByteArray encoded;
    try {
        encoded = QByteArray::fromStdString(json.dump());
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(db::Error{1, QStringLiteral("folder list could not be encoded")});
    }
    return c.execute(kWriteList, {key, encoded});
}

db::Result<void> addIDs(db::Connection& c, const QString& key, const IDList& added)
{
    auto ids = idList(c, key);
    if (!ids) return std::unexpected(ids.error());
    ids->insert(ids->end(), added.begin(), added.end());
    return saveIDList(c, key, *ids);
}

db::Result<void> removeID(db::Connection& c, const QString& key, const QString& removed)
{
    auto ids = idList(c, key);
    if (!ids) return std::unexpected(ids.error());
    std::erase(*ids, removed);
    return saveIDList(c, key, *ids);
}

db::Result<bool> listContains(db::Connection& c, const QString& key, const QString& id)
{
    auto ids = idList(c, key);
    if (!ids) return std::unexpected(ids.error());
    return std::ranges::find(*ids, id) != ids->end();
}

// Names compare by the Unicode scalar values of their canonical forms.
bool namesEqual(const QString& a, const QString& b)
{
    return text::nfc(a) == text::nfc(b);
}

bool nameOrdersBefore(const QString& a, const QString& b)
{
    const QList<uint> left = text::nfc(a).toUcs4();
    const QList<uint> right = text::nfc(b).toUcs4();
    return std::ranges::lexicographical_compare(left, right);
}

std::string placeholders(std::size_t count)
{
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

db::Value optionalText(const std::optional<QString>& text)
{
    if (text) return *text;
    return nullptr;
}

} // namespace
} // namespace folder_detail

StoreResult<std::vector<SnippetFolder>> ClipStoreSQLite::snippetFolders()
{
    return clipstore::readTransaction<std::vector<SnippetFolder>>(
        *m_writer, [](db::Connection& c) -> StoreResult<std::vector<SnippetFolder>> {
            auto folders = folder_detail::fetchSnippetFolders(c);
            if (!folders) return clipstore::databaseFailure(folders.error());
            return std::move(*folders);
        });
}

AsyncStream<std::vector<SnippetFolder>> ClipStoreSQLite::observeSnippetFolders()
{
    return observeAsStream<std::vector<SnippetFolder>>(*m_writer, folder_detail::fetchSnippetFolders);
}

Subscription ClipStoreSQLite::observeSnippetFolders(MainQueue& mainQueue,
                                                    std::function<void(std::vector<SnippetFolder>)> onFolders)
{
    return observeOnMainQueue<std::vector<SnippetFolder>>(*m_writer, folder_detail::fetchSnippetFolders,
                                                          mainQueue, std::move(onFolders));
}

StoreResult<std::optional<SnippetFolder>> ClipStoreSQLite::snippetFolder(const QString& id)
{
    return clipstore::readTransaction<std::optional<SnippetFolder>>(
        *m_writer, [&](db::Connection& c) -> StoreResult<std::optional<SnippetFolder>> {
            auto row = c.fetchOne(folder_detail::kFetchFolder, {id});
            if (!row) return clipstore::databaseFailure(row.error());
            if (!*row) return std::optional<SnippetFolder>{};
            return folder_detail::folderFromRow(**row);
        });
}

StoreResult<SnippetFolder> ClipStoreSQLite::createSnippetFolder(const QString& name)
{
    const auto normalized = SnippetFolder::normalizedName(name);
    if (!normalized) return std::unexpected(StoreFailure::of(ClipStoreError::invalidFolderName));
    const double now = folder_detail::roundedToMilliseconds(m_clock->now());
    auto created = clipstore::writeTransaction<SnippetFolder>(
        *m_writer, [&](db::Connection& c) -> StoreResult<SnippetFolder> {
            auto next = c.fetchOne(folder_detail::kNextPosition);
            if (!next) return clipstore::databaseFailure(next.error());
            const std::int64_t position = *next ? (*next)->optionalInt64(0).value_or(0) : 0;
            SnippetFolder folder{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), *normalized,
                                 position, now};
            if (auto done = c.execute(folder_detail::kInsertFolder, {folder.id, folder.name, position, now});
                !done) {
                return clipstore::databaseFailure(done.error());
            }
            if (auto done = folder_detail::addIDs(c, folder_detail::kPendingSaves, {folder.id}); !done) {
                return clipstore::databaseFailure(done.error());
            }
            return folder;
        });
    if (created) notifySnippetFolderMutation();
    return created;
}

StoreResult<void> ClipStoreSQLite::renameSnippetFolder(const QString& id, const QString& name)
{
    const auto normalized = SnippetFolder::normalizedName(name);
    if (!normalized) return std::unexpected(StoreFailure::of(ClipStoreError::invalidFolderName));
    const double now = folder_detail::roundedToMilliseconds(m_clock->now());
    auto renamed = clipstore::writeTransaction<bool>(*m_writer, [&](db::Connection& c) -> StoreResult<bool> {
        if (auto done = c.execute(folder_detail::kRenameFolder, {*normalized, now, id, *normalized}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        if (c.changes() == 0) return false;
        if (auto done = folder_detail::addIDs(c, folder_detail::kPendingSaves, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        return true;
    });
    if (!renamed) return std::unexpected(renamed.error());
    if (*renamed) notifySnippetFolderMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::setSnippetFolderOrder(const std::vector<QString>& ids)
{
    if (ids.empty()) return {};
    const double now = folder_detail::roundedToMilliseconds(m_clock->now());
    auto moved = clipstore::writeTransaction<bool>(*m_writer, [&](db::Connection& c) -> StoreResult<bool> {
        folder_detail::IDList changed;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto position = static_cast<std::int64_t>(i);
            if (auto done = c.execute(folder_detail::kMoveFolder, {position, now, ids[i], position}); !done) {
                return clipstore::databaseFailure(done.error());
            }
            if (c.changes() > 0) changed.push_back(ids[i]);
        }
        if (changed.empty()) return false;
        if (auto done = folder_detail::addIDs(c, folder_detail::kPendingSaves, changed); !done) {
            return clipstore::databaseFailure(done.error());
        }
        return true;
    });
    if (!moved) return std::unexpected(moved.error());
    if (*moved) notifySnippetFolderMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::deleteSnippetFolder(const QString& id)
{
    const double now = m_clock->now();
    auto deleted = clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        if (auto done = c.execute(folder_detail::kDeleteFolder, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        // Its snippets stay snippets, outside any folder; deleted rows too, so a restore finds no
        // folder that is gone.
        auto rows = c.fetchAll(folder_detail::kClipsInFolder, {id});
        if (!rows) return clipstore::databaseFailure(rows.error());
        if (!rows->empty()) {
            ClipIDs clipIDs;
            clipIDs.reserve(rows->size());
            for (const db::Row& row : *rows)
                clipIDs.push_back(row.int64(0));
            if (auto done = c.execute(folder_detail::kClearFolderOfClips, {id}); !done) {
                return clipstore::databaseFailure(done.error());
            }
            if (auto done = clipstore::markSyncDirty(c, clipIDs, SyncFieldGroup::metadata, now); !done) {
                return clipstore::databaseFailure(done.error());
            }
        }
        if (auto done = folder_detail::removeID(c, folder_detail::kPendingSaves, id); !done) {
            return clipstore::databaseFailure(done.error());
        }
        if (auto done = folder_detail::addIDs(c, folder_detail::kTombstones, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        if (auto done = folder_detail::addIDs(c, folder_detail::kGraveyard, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        return {};
    });
    if (!deleted) return deleted;
    notifyLocalMutation();
    notifySnippetFolderMutation();
    return {};
}

StoreResult<bool> ClipStoreSQLite::moveSnippetsToFolder(db::Connection& c, const ClipIDs& ids,
                                                        const std::optional<QString>& folderID, double now)
{
    std::string select(folder_detail::kSnippetsToMovePrefix);
    select += folder_detail::placeholders(ids.size());
    select += folder_detail::kSnippetsToMoveSuffix;
    db::Arguments selectArguments(ids.begin(), ids.end());
    selectArguments.push_back(folder_detail::optionalText(folderID));
    auto rows = c.fetchAll(select, selectArguments);
    if (!rows) return clipstore::databaseFailure(rows.error());
    if (rows->empty()) return false;

    ClipIDs selected;
    selected.reserve(rows->size());
    for (const db::Row& row : *rows)
        selected.push_back(row.int64(0));
    std::string update(folder_detail::kMoveSnippetsPrefix);
    update += folder_detail::placeholders(selected.size());
    update += ")";
    db::Arguments updateArguments{folder_detail::optionalText(folderID)};
    updateArguments.insert(updateArguments.end(), selected.begin(), selected.end());
    if (auto done = c.execute(update, updateArguments); !done) {
        return clipstore::databaseFailure(done.error());
    }
    if (auto done = clipstore::markSyncDirty(c, selected, SyncFieldGroup::metadata, now); !done) {
        return clipstore::databaseFailure(done.error());
    }
    return true;
}

StoreResult<void> ClipStoreSQLite::setSnippetFolder(const ClipIDs& ids,
                                                    const std::optional<QString>& folderID)
{
    if (ids.empty()) return {};
    const double now = m_clock->now();
    auto moved = clipstore::writeTransaction<bool>(*m_writer, [&](db::Connection& c) -> StoreResult<bool> {
        return moveSnippetsToFolder(c, ids, folderID, now);
    });
    if (!moved) return std::unexpected(moved.error());
    if (*moved) notifyLocalMutation();
    return {};
}

StoreResult<void> ClipStoreSQLite::applyRemoteSnippetFolder(const SnippetFolder& folder)
{
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        auto buried = folder_detail::listContains(c, folder_detail::kGraveyard, folder.id);
        if (!buried) return clipstore::databaseFailure(buried.error());
        if (*buried) return {};
        // A time outside the millisecond range cannot be ordered against ours: the record is refused.
        const auto remoteMs = folder_detail::milliseconds(folder.updatedAt);
        if (!remoteMs) return {};

        auto local = c.fetchOne(folder_detail::kLocalFolder, {folder.id});
        if (!local) return clipstore::databaseFailure(local.error());
        if (*local) {
            const QString localName = (*local)->text(0);
            const std::int64_t localOrder = (*local)->int64(1);
            const std::int64_t localMs = folder_detail::milliseconds((*local)->real(2)).value_or(0);
            bool remoteWins = false;
            if (*remoteMs != localMs) {
                remoteWins = *remoteMs > localMs;
            } else if (!folder_detail::namesEqual(localName, folder.name)) {
                remoteWins = folder_detail::nameOrdersBefore(localName, folder.name);
            } else {
                remoteWins = folder.sortOrder > localOrder;
            }
            if (!remoteWins) return {};
        }

        const double remoteTime = static_cast<double>(*remoteMs) / 1000.0;
        if (auto done = c.execute(folder_detail::kApplyRemoteFolder,
                                  {folder.id, folder.name, folder.sortOrder, remoteTime});
            !done) {
            return clipstore::databaseFailure(done.error());
        }
        // The remote version supersedes whatever local change was waiting to go out.
        if (auto done = folder_detail::removeID(c, folder_detail::kPendingSaves, folder.id); !done) {
            return clipstore::databaseFailure(done.error());
        }
        return {};
    });
}

StoreResult<void> ClipStoreSQLite::applyRemoteSnippetFolderDeletion(const QString& id)
{
    return clipstore::writeTransaction<void>(*m_writer, [&](db::Connection& c) -> StoreResult<void> {
        if (auto done = c.execute(folder_detail::kDeleteFolder, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        if (auto done = folder_detail::removeID(c, folder_detail::kPendingSaves, id); !done) {
            return clipstore::databaseFailure(done.error());
        }
        if (auto done = folder_detail::addIDs(c, folder_detail::kGraveyard, {id}); !done) {
            return clipstore::databaseFailure(done.error());
        }
        return {};
    });
}

StoreResult<ClipStoreSQLite::SnippetFolderSyncChanges> ClipStoreSQLite::takeSnippetFolderSyncChanges()
{
    return clipstore::writeTransaction<SnippetFolderSyncChanges>(
        *m_writer, [](db::Connection& c) -> StoreResult<SnippetFolderSyncChanges> {
            auto saves = folder_detail::idList(c, folder_detail::kPendingSaves);
            if (!saves) return clipstore::databaseFailure(saves.error());
            auto deletes = folder_detail::idList(c, folder_detail::kTombstones);
            if (!deletes) return clipstore::databaseFailure(deletes.error());
            if (auto done = folder_detail::saveIDList(c, folder_detail::kPendingSaves, {}); !done) {
                return clipstore::databaseFailure(done.error());
            }
            if (auto done = folder_detail::saveIDList(c, folder_detail::kTombstones, {}); !done) {
                return clipstore::databaseFailure(done.error());
            }
            return SnippetFolderSyncChanges{std::move(*saves), std::move(*deletes)};
        });
}

StoreResult<std::vector<QString>>
ClipStoreSQLite::snippetFolderIDs(const QString& missingCloudRecordWithPrefix)
{
    return clipstore::readTransaction<std::vector<QString>>(
        *m_writer, [&](db::Connection& c) -> StoreResult<std::vector<QString>> {
            auto rows = c.fetchAll(folder_detail::kFoldersMissingRecord, {missingCloudRecordWithPrefix});
            if (!rows) return clipstore::databaseFailure(rows.error());
            std::vector<QString> ids;
            ids.reserve(rows->size());
            for (const db::Row& row : *rows)
                ids.push_back(row.text(0));
            return ids;
        });
}

} // namespace tulvo
