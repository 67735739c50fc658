#include "storage/ClipStoreSQLite.h"

#include "core/Clock.h"
#include "storage/ClipRows.h"
#include "storage/ObservedStream.h"

namespace tulvo {

AsyncStream<ClipPage> ClipStoreSQLite::observe(const SearchQuery& query,
                                               const std::optional<CategoryRule>& category,
                                               bool manualSnippetOrder, int limit)
{
    // "Now" and "today" are fixed for the life of the observation, so every re-read runs the same
    // statement: an observation that outlives midnight keeps its day.
    const double now = clock_->now();
    const double todayStart = clipstore::startOfDay(now);
    PageQuery::Statement statement =
        PageQuery::build(query, category, manualSnippetOrder, limit, std::nullopt, todayStart, now);
    return observeAsStream<ClipPage>(
        *writer_, [statement = std::move(statement), limit](db::Connection& c) -> db::Result<ClipPage> {
            return clipstore::fetchPage(c, statement, limit);
        });
}

} // namespace tulvo
