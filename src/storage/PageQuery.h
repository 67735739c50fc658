#pragma once

// Turns the panel's inputs (search box, category tab, snippet mode, page cursor) into one SQL
// statement over clip_item (a search also reads the clip search index), and a category rule into
// a condition other statements can reuse. Pure
// functions: nothing here opens a connection. Every value is bound; user text never reaches the
// SQL text.

#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/ClipPage.h"
#include "core/SearchQuery.h"
#include "storage/Database.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tulvo {

namespace PageQuery {

// SQL text with the arguments of its "?" placeholders, in the order they occur.
struct Statement {
    std::string sql;
    db::Arguments arguments;
    // Whether the statement reads the clip search index: only then can its failure mean the index is
    // damaged.
    bool usesSearchIndex = false;

    bool operator==(const Statement&) const = default;
};

// A condition on clip_item (columns written as clip_item.<name>) with its arguments.
struct Condition {
    std::string sql;
    db::Arguments arguments;

    bool operator==(const Condition&) const = default;
};

// The columns of every page row, in the order mapClipItem expects to find them by name.
inline constexpr std::string_view columnList =
    "clip_item.id, clip_item.kind, clip_item.subkind, clip_item.source_bundle, clip_item.source_name, "
    "clip_item.preview, clip_item.custom_title, clip_item.ocr_text, clip_item.content_hash, "
    "clip_item.thumb_path, clip_item.byte_size, clip_item.is_snippet, clip_item.manual_category_id, "
    "clip_item.snippet_folder_id, clip_item.snippet_abbreviation, clip_item.snippet_expansion_enabled, "
    "clip_item.created_at, clip_item.updated_at, clip_item.last_used_at";

// `text` with backslash, "%" and "_" escaped for LIKE ... ESCAPE '\'.
QString escapeLike(const QString& text);
// The escaped text between two "%": matches wherever the text occurs.
QString likePattern(const QString& text);

// The statement of one page. `todayStart` and `now` are seconds since 1970, taken once by the
// caller. The next page continues strictly after the cursor's row in the page's order, snippet
// order included.
Statement build(const SearchQuery& query, const std::optional<CategoryRule>& category,
                bool manualSnippetOrder, int limit, const std::optional<ClipPage::Cursor>& after,
                double todayStart, double now);

// The rule as one parenthesised condition, or none when no predicate of it yields a condition.
std::optional<Condition> compileCategory(const CategoryRule& rule, double todayStart, double now);

} // namespace PageQuery

// A row carrying the page columns (found by name; other columns are ignored) as a clip. The clip
// carries no plain text. A NULL in a required column or a value of the wrong type is reported as
// a database error naming the column.
db::Result<ClipItem> mapClipItem(const db::Row& row);

} // namespace tulvo
