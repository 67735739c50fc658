#include "storage/ClipStoreSQLite.h"

#include "core/Clock.h"
#include "core/TextRules.h"
#include "storage/ClipRows.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

#include <algorithm>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_store_import_impl {

constexpr std::string_view kFindLiveByHash =
    "SELECT id FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL";

std::optional<QString> importedTitle(const std::optional<QString>& customTitle)
{
    if (!customTitle) return std::nullopt;
    QString trimmed = text::trimmedWhitespaceAndNewlines(*customTitle);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Inside a write transaction: the clip's row unless a live clip has its content.
StoreResult<ImportOutcome> importRow(db::Connection& connection, const QString& thumbsDirectory,
                                     const HistoryImportClip& clip,
                                     const std::vector<clipstore::StoredRepresentation>& prepared, double now)
{
    auto existing = connection.fetchOne(kFindLiveByHash, {clip.clip.contentHash});
    if (!existing) return clipstore::databaseFailure(existing.error());
    // The live clip keeps its times, title and snippet state.
    if (*existing) return ImportOutcome::skippedDuplicate();

    auto item = clipstore::insertClip(connection, thumbsDirectory, clip.clip,
                                      {.customTitle = importedTitle(clip.customTitle),
                                       .isSnippet = clip.isSnippet,
                                       .createdAt = clip.createdAt,
                                       .updatedAt = now,
                                       .lastUsedAt = clip.lastUsedAt},
                                      prepared);
    if (!item) return std::unexpected(item.error());
    return ImportOutcome::inserted(std::move(*item));
}

} // namespace clip_store_import_impl
} // namespace

StoreResult<ImportOutcome> ClipStoreSQLite::importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                          TimePoint lastUsedAt, bool isSnippet,
                                                          const std::optional<QString>& customTitle)
{
    namespace impl = clip_store_import_impl;
    const double now = m_clock->now();
    const HistoryImportClip imported{clip, createdAt, lastUsedAt, isSnippet, customTitle};

    // Files written from here on are not referenced by a committed row until the commit.
    auto filesGuard = storefiles::holdUncommittedFiles();
    auto prepared = clipstore::prepareRepresentations(m_attachments.get(), clip.representations);
    if (!prepared) return std::unexpected(prepared.error());

    auto outcome = clipstore::writeTransaction<ImportOutcome>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ImportOutcome> {
            return impl::importRow(connection, m_thumbsDirectory, imported, *prepared, now);
        });
    filesGuard.unlock();
    if (!outcome) return outcome;
    if (outcome->insertedClip()) notifyLocalMutation();
    return outcome;
}

std::vector<StoreResult<ImportOutcome>>
ClipStoreSQLite::importHistoryBatch(const std::vector<HistoryImportClip>& clips)
{
    namespace impl = clip_store_import_impl;
    using Outcomes = std::vector<StoreResult<ImportOutcome>>;
    if (clips.empty()) return {};
    const double now = m_clock->now();

    // Every clip's attachments first, outside the transaction.
    auto filesGuard = storefiles::holdUncommittedFiles();
    std::vector<StoreResult<std::vector<clipstore::StoredRepresentation>>> prepared;
    prepared.reserve(clips.size());
    for (const HistoryImportClip& clip : clips)
        prepared.push_back(clipstore::prepareRepresentations(m_attachments.get(), clip.clip.representations));

    auto outcomes = clipstore::writeTransaction<Outcomes>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<Outcomes> {
            Outcomes each;
            each.reserve(clips.size());
            for (std::size_t index = 0; index < clips.size(); ++index) {
                if (!prepared[index]) {
                    each.push_back(std::unexpected(prepared[index].error()));
                    continue;
                }
                // A clip that fails is undone alone, as its own transaction would have been.
                if (auto begun = connection.execute("SAVEPOINT import_clip"); !begun)
                    return clipstore::databaseFailure(begun.error());
                auto outcome =
                    impl::importRow(connection, m_thumbsDirectory, clips[index], *prepared[index], now);
                if (!outcome) {
                    if (auto undone = connection.execute("ROLLBACK TO import_clip"); !undone)
                        return clipstore::databaseFailure(undone.error());
                }
                if (auto released = connection.execute("RELEASE import_clip"); !released)
                    return clipstore::databaseFailure(released.error());
                each.push_back(std::move(outcome));
            }
            return each;
        });
    filesGuard.unlock();
    if (!outcomes) return Outcomes(clips.size(), std::unexpected(outcomes.error()));
    if (std::ranges::any_of(*outcomes,
                            [](const auto& outcome) { return outcome && outcome->insertedClip(); }))
        notifyLocalMutation();
    return std::move(*outcomes);
}

} // namespace tulvo
