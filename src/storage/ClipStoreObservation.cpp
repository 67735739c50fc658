#include "storage/ClipStoreSQLite.h"

#include "core/Clock.h"
#include "storage/ClipRows.h"
#include "storage/ObservedStream.h"

namespace tulvo {

namespace clip_store_observation_detail {

// "Now" and "today" are fixed for the life of an observation, so every re-read runs the same
// statement: an observation that outlives midnight keeps its day.
std::function<db::Result<ClipPage>(db::Connection&)> pageFetch(const Clock& clock, const SearchQuery& query,
                                                               const std::optional<CategoryRule>& category,
                                                               bool manualSnippetOrder, int limit)
{
    // "Now" and "today" are fixed for the life of the observation, so every re-read runs the same
    // statement: an observation that outlives midnight keeps its day.
    const double now = clock.now();
    const double todayStart = clipstore::startOfDay(now);
    PageQuery::Statement statement =
        PageQuery::build(query, category, manualSnippetOrder, limit, std::nullopt, todayStart, now);
    return [statement = std::move(statement), limit](db::Connection& c) -> db::Result<ClipPage> {
        return clipstore::fetchPage(c, statement, limit);
    };
}

} // namespace clip_store_observation_detail

AsyncStream<ClipPage> ClipStoreSQLite::observe(const SearchQuery& query,
                                               const std::optional<CategoryRule>& category,
                                               bool manualSnippetOrder, int limit)
{
    return observeAsStream<ClipPage>(*m_writer, clip_store_observation_detail::pageFetch(
                                                   *m_clock, query, category, manualSnippetOrder, limit));
}

Subscription ClipStoreSQLite::observe(const SearchQuery& query, const std::optional<CategoryRule>& category,
                                      bool manualSnippetOrder, int limit, MainQueue& mainQueue,
                                      std::function<void(ClipPage)> onPage)
{
    return observeOnMainQueue<ClipPage>(
        *m_writer,
        clip_store_observation_detail::pageFetch(*m_clock, query, category, manualSnippetOrder, limit),
        mainQueue, std::move(onPage));
}

} // namespace tulvo
