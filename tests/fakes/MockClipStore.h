#pragma once

// A GoogleMock of the whole clip store interface. Calls without an expectation return a default
// success (an empty value); the two stream observations need an action, since a stream has no
// default, and the main-queue observations return an empty subscription unless given one.

#include "core/ClipStore.h"

#include <gmock/gmock.h>

namespace tulvo {

class MockClipStore : public ClipStore {
public:
    MOCK_METHOD(StoreResult<ClipItem>, ingest, (const CapturedClip& clip), (override));
    MOCK_METHOD(StoreResult<ClipItem>, addSnippet,
                (const CapturedClip& clip, const std::optional<QString>& title), (override));
    MOCK_METHOD(StoreResult<ClipItem>, replaceContent, (ClipID id, const CapturedClip& clip), (override));
    MOCK_METHOD(StoreResult<ImportOutcome>, importHistory,
                (const CapturedClip& clip, TimePoint createdAt, TimePoint lastUsedAt, bool isSnippet,
                 const std::optional<QString>& customTitle),
                (override));
    MOCK_METHOD(StoreResult<std::optional<ClipItem>>, item, (ClipID id), (override));
    MOCK_METHOD(StoreResult<ClipPage>, page,
                (const SearchQuery& query, const std::optional<CategoryRule>& category,
                 bool manualSnippetOrder, int limit, const std::optional<ClipPage::Cursor>& after),
                (override));
    MOCK_METHOD(StoreResult<std::int64_t>, count, (const std::optional<CategoryRule>& rule), (override));
    MOCK_METHOD(StoreResult<ClipStoreStats>, stats, (const std::optional<CategoryRule>& rule), (override));
    MOCK_METHOD(StoreResult<std::vector<ClipItem>>, largestClips,
                (int limit, const std::optional<CategoryRule>& rule), (override));
    MOCK_METHOD(StoreResult<std::vector<Representation>>, representations, (ClipID id), (override));
    MOCK_METHOD(StoreResult<std::optional<PlainTextPreview>>, plainText, (ClipID id, std::int64_t limit),
                (override));
    MOCK_METHOD(StoreResult<std::optional<PlainTextChunk>>, plainTextChunk,
                (ClipID id, std::int64_t byteOffset, std::int64_t maxBytes), (override));
    MOCK_METHOD(StoreResult<void>, setSnippet, (ClipID id, bool isSnippet), (override));
    MOCK_METHOD(StoreResult<void>, setSnippetOrder, (const ClipIDs& ids), (override));
    MOCK_METHOD(StoreResult<void>, setCustomTitle, (ClipID id, const std::optional<QString>& title),
                (override));
    MOCK_METHOD(StoreResult<void>, setManualCategory,
                (const ClipIDs& ids, const std::optional<QString>& categoryID), (override));
    MOCK_METHOD(StoreResult<void>, clearManualCategory, (const QString& categoryID), (override));
    MOCK_METHOD(StoreResult<std::vector<SnippetFolder>>, snippetFolders, (), (override));
    MOCK_METHOD(AsyncStream<std::vector<SnippetFolder>>, observeSnippetFolders, (), (override));
    MOCK_METHOD(Subscription, observeSnippetFolders,
                (MainQueue & mainQueue, std::function<void(std::vector<SnippetFolder>)> onFolders),
                (override));
    MOCK_METHOD(StoreResult<SnippetFolder>, createSnippetFolder, (const QString& name), (override));
    MOCK_METHOD(StoreResult<void>, renameSnippetFolder, (const QString& id, const QString& name), (override));
    MOCK_METHOD(StoreResult<void>, setSnippetFolderOrder, (const std::vector<QString>& ids), (override));
    MOCK_METHOD(StoreResult<void>, deleteSnippetFolder, (const QString& id), (override));
    MOCK_METHOD(StoreResult<void>, setSnippetFolder,
                (const ClipIDs& ids, const std::optional<QString>& folderID), (override));
    MOCK_METHOD(StoreResult<void>, setTextExpansion,
                (ClipID id, const std::optional<QString>& abbreviation, bool enabled), (override));
    MOCK_METHOD(StoreResult<std::vector<TextExpansionTrigger>>, textExpansionTriggers, (), (override));
    MOCK_METHOD(StoreResult<void>, touchAndPromote, (ClipID id), (override));
    MOCK_METHOD(StoreResult<ClipIDs>, imageClipsNeedingOCR, (int limit), (override));
    MOCK_METHOD(StoreResult<void>, setOCRResult,
                (ClipID id, const std::optional<QString>& text, OCRStatus status), (override));
    MOCK_METHOD(StoreResult<void>, setThumbnail,
                (ClipID id, const QString& contentHash, const QByteArray& png), (override));
    MOCK_METHOD(StoreResult<void>, softDelete, (const ClipIDs& ids), (override));
    MOCK_METHOD(StoreResult<ClipIDs>, restore, (const ClipIDs& ids), (override));
    MOCK_METHOD(StoreResult<void>, hardDelete, (const ClipIDs& ids), (override));
    MOCK_METHOD(StoreResult<void>, clearAll, (bool keepingSnippets), (override));
    MOCK_METHOD(StoreResult<void>, clearMatching,
                (const std::optional<CategoryRule>& rule, bool keepingSnippets), (override));
    MOCK_METHOD(StoreResult<void>, pruneHistory, (const RetentionPolicy& policy), (override));
    MOCK_METHOD(StoreResult<std::int64_t>, reclaimOrphans, (), (override));
    MOCK_METHOD(AsyncStream<ClipPage>, observe,
                (const SearchQuery& query, const std::optional<CategoryRule>& category,
                 bool manualSnippetOrder, int limit),
                (override));
    MOCK_METHOD(Subscription, observe,
                (const SearchQuery& query, const std::optional<CategoryRule>& category,
                 bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                 std::function<void(ClipPage)> onPage),
                (override));
};

} // namespace tulvo
