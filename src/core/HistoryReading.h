#pragma once

// Reading the clip history: single clips, pages and searches, a clip's stored representations and
// text, and following the history as it changes. What shows or exports the history needs no more.
//
// Every call is synchronous and safe to make from any thread. The two observations return at once
// with a stream.

#include "core/AsyncStream.h"
#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/ClipPage.h"
#include "core/PlainText.h"
#include "core/SearchQuery.h"
#include "core/StoreFailure.h"
#include "core/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class MainQueue;

class HistoryReading {
public:
    using ClipID = std::int64_t;

    virtual ~HistoryReading() = default;

    // The live clip with that id, or none.
    virtual StoreResult<std::optional<ClipItem>> item(ClipID id) = 0;
    // One page of live clips in display order, at most `limit` long, continuing after the cursor;
    // `next` is present only when the page is full.
    virtual StoreResult<ClipPage> page(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                       bool manualSnippetOrder, int limit,
                                       const std::optional<ClipPage::Cursor>& after) = 0;
    // Live clips matching the rule (all live clips without one).
    virtual StoreResult<std::int64_t> count(const std::optional<CategoryRule>& rule) = 0;
    // Every stored representation of the clip, in stored order, with its bytes.
    virtual StoreResult<std::vector<Representation>> representations(ClipID id) = 0;
    // A bounded text preview of the clip, or none.
    virtual StoreResult<std::optional<PlainTextPreview>> plainText(ClipID id, std::int64_t limit) = 0;
    // The next piece of the clip's full text from a byte offset, or none.
    virtual StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID id, std::int64_t byteOffset,
                                                                      std::int64_t maxBytes) = 0;
    // The first page of the query now and again after every change of the history, as a blocking
    // stream for a consumer on a background thread of its own. Never fails: the stream ends instead.
    virtual AsyncStream<ClipPage> observe(const SearchQuery& query,
                                          const std::optional<CategoryRule>& category,
                                          bool manualSnippetOrder, int limit) = 0;
    // The same pages for a consumer on the main thread: each is handed to `onPage` on the main
    // queue for as long as the subscription lives, and no thread waits for changes meanwhile. A
    // page not yet handed over when a newer one is read is replaced by it, so a busy main thread
    // gets only the newest. A failing observation ends silently.
    virtual Subscription observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                 bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                                 std::function<void(ClipPage)> onPage) = 0;

protected:
    HistoryReading() = default;
    HistoryReading(const HistoryReading&) = default;
    HistoryReading& operator=(const HistoryReading&) = default;
};

} // namespace tulvo
