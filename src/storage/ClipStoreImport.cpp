#include "storage/ClipStoreSQLite.h"

#include "core/Clock.h"
#include "core/TextRules.h"
#include "storage/ClipRows.h"
#include "storage/StoreFileGuard.h"
#include "storage/StoreTransaction.h"

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace clip_store_import_impl {

constexpr std::string_view kFindLiveByHash =
    "SELECT id FROM clip_item WHERE content_hash = ? AND deleted_at IS NULL";

} // namespace clip_store_import_impl
} // namespace

StoreResult<ImportOutcome> ClipStoreSQLite::importHistory(const CapturedClip& clip, TimePoint createdAt,
                                                          TimePoint lastUsedAt, bool isSnippet,
                                                          const std::optional<QString>& customTitle)
{
    namespace impl = clip_store_import_impl;
    const double now = m_clock->now();
    std::optional<QString> title;
    if (customTitle) {
        QString trimmed = text::trimmedWhitespaceAndNewlines(*customTitle);
        if (!trimmed.isEmpty()) title = std::move(trimmed);
    }

    // Files written from here on are not referenced by a committed row until the commit.
    auto filesGuard = storefiles::holdUncommittedFiles();
    auto prepared = clipstore::prepareRepresentations(m_attachments.get(), clip.representations);
    if (!prepared) return std::unexpected(prepared.error());

    auto outcome = clipstore::writeTransaction<ImportOutcome>(
        *m_writer, [&](db::Connection& connection) -> StoreResult<ImportOutcome> {
            auto existing = connection.fetchOne(impl::kFindLiveByHash, {clip.contentHash});
            if (!existing) return clipstore::databaseFailure(existing.error());
            // The live clip keeps its times, title and snippet state.
            if (*existing) return ImportOutcome::skippedDuplicate();

            auto item = clipstore::insertClip(connection, m_thumbsDirectory, clip,
                                              {.customTitle = title,
                                               .isSnippet = isSnippet,
                                               .createdAt = createdAt,
                                               .updatedAt = now,
                                               .lastUsedAt = lastUsedAt},
                                              *prepared);
            if (!item) return std::unexpected(item.error());
            return ImportOutcome::inserted(std::move(*item));
        });
    filesGuard.unlock();
    if (!outcome) return outcome;
    if (outcome->insertedClip()) notifyLocalMutation();
    return outcome;
}

} // namespace tulvo
