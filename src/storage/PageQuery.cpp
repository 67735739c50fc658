#include "storage/PageQuery.h"

#include "core/TextRules.h"
#include "storage/ClipSearchIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace page_query_impl {

constexpr std::int64_t kBytesPerKB = 1024;
constexpr std::int64_t kLargestMatchableKB = std::numeric_limits<std::int64_t>::max() / kBytesPerKB;
constexpr double kSecondsPerDay = 86400.0;

// Where a clip's own texts contain the pattern (five arguments, all the pattern).
constexpr std::string_view kTextMatchGroup =
    "(clip_item.plain_text LIKE ? ESCAPE '\\' COLLATE NOCASE OR clip_item.ocr_text LIKE ? ESCAPE '\\' "
    "COLLATE "
    "NOCASE OR clip_item.preview LIKE ? ESCAPE '\\' COLLATE NOCASE OR clip_item.custom_title LIKE ? ESCAPE "
    "'\\' "
    "COLLATE NOCASE OR clip_item.source_name LIKE ? ESCAPE '\\' COLLATE NOCASE)";
constexpr int kTextMatchArgumentCount = 5;

// Snippets in a folder whose name contains the pattern (one argument).
constexpr std::string_view kFolderNameMatch =
    "clip_item.is_snippet = 1 AND clip_item.snippet_folder_id IN (SELECT id FROM snippet_folder WHERE name "
    "LIKE ? ESCAPE '\\' COLLATE NOCASE)";

// The snippet order of a search row under names the merged ranks can sort by.
constexpr std::string_view kSortColumns = ", (clip_item.snippet_order IS NULL) AS snippet_unpositioned, "
                                          "clip_item.snippet_order AS snippet_position";

constexpr std::string_view kKeyset =
    "(clip_item.last_used_at < ? OR (clip_item.last_used_at = ? AND clip_item.id < ?))";

// The snippet position of the cursor's row, looked up by id (one argument).
constexpr std::string_view kCursorSnippetOrder =
    "(SELECT cursor_row.snippet_order FROM clip_item AS cursor_row WHERE cursor_row.id = ?)";

std::string placeholders(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += '?';
    }
    return out;
}

void appendRepeated(db::Arguments& arguments, const QString& value, int times)
{
    for (int i = 0; i < times; ++i)
        arguments.emplace_back(value);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// The parts joined by `separator`, in parentheses.
std::string grouped(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out = "(";
    out += joined(parts, separator);
    out += ')';
    return out;
}

std::optional<PageQuery::Condition> kindCondition(const std::vector<ClipKind>& kinds)
{
    if (kinds.empty()) return std::nullopt;
    PageQuery::Condition condition{"clip_item.kind IN (" + placeholders(kinds.size()) + ")", {}};
    for (ClipKind kind : kinds)
        condition.arguments.emplace_back(rawName(kind));
    return condition;
}

std::optional<PageQuery::Condition> subkindCondition(const std::vector<ClipSubkind>& subkinds)
{
    if (subkinds.empty()) return std::nullopt;
    PageQuery::Condition condition{"clip_item.subkind IN (" + placeholders(subkinds.size()) + ")", {}};
    for (ClipSubkind subkind : subkinds)
        condition.arguments.emplace_back(rawName(subkind));
    return condition;
}

// Several optional conditions as one "(a OR b)"; none when all are missing.
std::optional<PageQuery::Condition> anyOf(std::initializer_list<std::optional<PageQuery::Condition>> parts)
{
    std::vector<std::string> texts;
    db::Arguments arguments;
    for (const auto& part : parts) {
        if (!part) continue;
        texts.push_back(part->sql);
        arguments.insert(arguments.end(), part->arguments.begin(), part->arguments.end());
    }
    if (texts.empty()) return std::nullopt;
    return PageQuery::Condition{grouped(texts, " OR "), std::move(arguments)};
}

std::optional<PageQuery::Condition> appCondition(const std::vector<AppRef>& refs)
{
    db::Arguments bundles;
    db::Arguments names;
    for (const AppRef& ref : refs) {
        if (ref.bundleID && !ref.bundleID->isEmpty()) bundles.emplace_back(*ref.bundleID);
    }
    for (const AppRef& ref : refs) {
        if (ref.name && !ref.name->isEmpty()) names.emplace_back(text::lowercased(*ref.name));
    }
    std::optional<PageQuery::Condition> bundleCondition;
    if (!bundles.empty()) {
        bundleCondition = PageQuery::Condition{
            "clip_item.source_bundle IN (" + placeholders(bundles.size()) + ")", std::move(bundles)};
    }
    std::optional<PageQuery::Condition> nameCondition;
    if (!names.empty()) {
        nameCondition = PageQuery::Condition{
            "LOWER(clip_item.source_name) IN (" + placeholders(names.size()) + ")", std::move(names)};
    }
    return anyOf({bundleCondition, nameCondition});
}

double daysBefore(double now, std::int64_t days)
{
    // In doubles: a huge day count must not overflow.
    return now - static_cast<double>(std::max<std::int64_t>(days, 0)) * kSecondsPerDay;
}

std::optional<PageQuery::Condition> dateCondition(const DateRangeRule& range, double todayStart, double now)
{
    return std::visit(
        [&](const auto& value) -> PageQuery::Condition {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DateRangeRule::Today>) {
                return {"clip_item.created_at >= ?", {todayStart}};
            } else if constexpr (std::is_same_v<T, DateRangeRule::LastDays>) {
                return {"clip_item.created_at >= ?", {daysBefore(now, value.days)}};
            } else {
                return {"clip_item.created_at < ?", {daysBefore(now, value.days)}};
            }
        },
        range.value);
}

std::optional<PageQuery::Condition> compilePredicate(const CategoryPredicate& predicate, double todayStart,
                                                     double now)
{
    using P = CategoryPredicate;
    return std::visit(
        [&](const auto& value) -> std::optional<PageQuery::Condition> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, P::Kind>) {
                return kindCondition(value.kinds);
            } else if constexpr (std::is_same_v<T, P::Subkind>) {
                return subkindCondition(value.subkinds);
            } else if constexpr (std::is_same_v<T, P::Type>) {
                return anyOf({kindCondition(value.kinds), subkindCondition(value.subkinds)});
            } else if constexpr (std::is_same_v<T, P::App>) {
                return appCondition(value.apps);
            } else if constexpr (std::is_same_v<T, P::DateRange>) {
                return dateCondition(value.range, todayStart, now);
            } else if constexpr (std::is_same_v<T, P::TextContains>) {
                const QString trimmed = text::trimmedWhitespaceAndNewlines(value.text);
                if (trimmed.isEmpty()) return std::nullopt;
                PageQuery::Condition condition{std::string(kTextMatchGroup), {}};
                appendRepeated(condition.arguments, PageQuery::likePattern(trimmed), kTextMatchArgumentCount);
                return condition;
            } else if constexpr (std::is_same_v<T, P::IsSnippet>) {
                return PageQuery::Condition{"clip_item.is_snippet = 1", {}};
            } else if constexpr (std::is_same_v<T, P::SizeAtLeastKB>) {
                if (value.kilobytes < 1) return std::nullopt;
                // No stored size reaches a byte count beyond 64 bits: such a size matches no clip,
                // as the in-memory matcher decides too.
                if (value.kilobytes > kLargestMatchableKB) return PageQuery::Condition{"0", {}};
                return PageQuery::Condition{"clip_item.byte_size >= ?", {value.kilobytes * kBytesPerKB}};
            } else {
                if (value.categoryID.isEmpty()) return std::nullopt;
                return PageQuery::Condition{"clip_item.manual_category_id = ?", {value.categoryID}};
            }
        },
        predicate.value);
}

bool hasSnippetToken(const SearchQuery& query)
{
    return std::ranges::any_of(query.tokens, [](const SearchToken& token) { return token.isSnippet(); });
}

// The clip's rank expression: 0 when its own texts match, 1 when only its folder's name does.
std::string rankExpression()
{
    return "(CASE WHEN " + std::string(kTextMatchGroup) + " THEN 0 ELSE 1 END)";
}

// Rows after the cursor's row in snippet order: positioned rows before unpositioned ones, then by
// position, then by the time-and-id keyset.
void appendSnippetKeyset(std::string& sql, db::Arguments& arguments, const ClipPage::Cursor& cursor)
{
    const std::string position(kCursorSnippetOrder);
    sql += "((clip_item.snippet_order IS NULL) > (" + position +
           " IS NULL) OR ((clip_item.snippet_order IS NULL) = (" + position +
           " IS NULL) AND (clip_item.snippet_order > " + position + " OR (clip_item.snippet_order IS " +
           position + " AND " + std::string(kKeyset) + "))))";
    for (int i = 0; i < 4; ++i)
        arguments.emplace_back(cursor.id);
    arguments.emplace_back(cursor.lastUsedAt);
    arguments.emplace_back(cursor.lastUsedAt);
    arguments.emplace_back(cursor.id);
}

} // namespace page_query_impl
} // namespace

namespace PageQuery {

QString escapeLike(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out;
}

QString likePattern(const QString& text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

std::optional<Condition> compileCategory(const CategoryRule& rule, double todayStart, double now)
{
    std::vector<std::string> texts;
    db::Arguments arguments;
    for (const CategoryPredicate& predicate : rule.predicates) {
        auto condition = page_query_impl::compilePredicate(predicate, todayStart, now);
        if (!condition) continue;
        texts.push_back(std::move(condition->sql));
        arguments.insert(arguments.end(), condition->arguments.begin(), condition->arguments.end());
    }
    if (texts.empty()) return std::nullopt;
    const std::string_view separator = rule.combinator == CategoryRule::Combinator::all ? " AND " : " OR ";
    return Condition{page_query_impl::grouped(texts, separator), std::move(arguments)};
}

Statement build(const SearchQuery& query, const std::optional<CategoryRule>& category,
                bool manualSnippetOrder, int limit, const std::optional<ClipPage::Cursor>& after,
                double todayStart, double now)
{
    namespace impl = page_query_impl;

    // The conditions every row of the page meets, whatever it matched.
    std::vector<std::string> conditions{"clip_item.deleted_at IS NULL"};
    db::Arguments conditionArguments;

    const bool snippetOrdering = manualSnippetOrder || impl::hasSnippetToken(query);
    // SQLite reads a negative LIMIT as "no limit"; a negative page size asks for nothing.
    const std::int64_t rowLimit = std::max(limit, 0);

    if (category) {
        if (auto condition = compileCategory(*category, todayStart, now)) {
            conditions.push_back(std::move(condition->sql));
            conditionArguments.insert(conditionArguments.end(), condition->arguments.begin(),
                                      condition->arguments.end());
        }
    }

    for (const SearchToken& token : query.tokens) {
        if (const auto* type = std::get_if<SearchToken::Type>(&token.value)) {
            conditions.emplace_back(
                "(clip_item.kind = ? COLLATE NOCASE OR clip_item.subkind = ? COLLATE NOCASE)");
            impl::appendRepeated(conditionArguments, type->value, 2);
        } else if (const auto* app = std::get_if<SearchToken::App>(&token.value)) {
            conditions.emplace_back(
                "(clip_item.source_name = ? COLLATE NOCASE OR clip_item.source_bundle = ?)");
            impl::appendRepeated(conditionArguments, app->value, 2);
        } else if (token.isToday()) {
            conditions.emplace_back("clip_item.created_at >= ?");
            conditionArguments.emplace_back(todayStart);
        } else {
            conditions.emplace_back("clip_item.is_snippet = 1");
        }
    }

    std::string keyset;
    db::Arguments keysetArguments;
    if (after) {
        if (snippetOrdering) {
            impl::appendSnippetKeyset(keyset, keysetArguments, *after);
        } else {
            keyset = std::string(impl::kKeyset);
            keysetArguments = {after->lastUsedAt, after->lastUsedAt, after->id};
        }
    }

    std::string order = " ORDER BY";
    if (snippetOrdering) order += " (clip_item.snippet_order IS NULL), clip_item.snippet_order ASC,";
    order += " clip_item.last_used_at DESC, clip_item.id DESC LIMIT ?";

    if (query.terms.empty()) {
        if (after) {
            conditions.push_back(std::move(keyset));
            conditionArguments.insert(conditionArguments.end(), keysetArguments.begin(),
                                      keysetArguments.end());
        }
        conditionArguments.emplace_back(rowLimit);
        return {"SELECT " + std::string(columnList) + " FROM clip_item WHERE " +
                    impl::joined(conditions, " AND ") + order,
                std::move(conditionArguments)};
    }

    // A search: the clips whose own texts contain the phrase (rank 0), then the snippets found only
    // through their folder's name (rank 1). Each rank is its own query that walks its rows in page
    // order and stops at the page size, so the page never waits for every match to be found and
    // sorted; the two are merged in rank order.
    QStringList terms;
    for (const QString& term : query.terms)
        terms.append(term);
    const QString phrase = terms.join(QLatin1Char(' '));
    const QString pattern = likePattern(phrase);
    const std::optional<QString> indexMatch = ClipSearchIndex::matchExpression(phrase);

    Statement statement;
    std::vector<std::string> ranks;
    for (const int rank : {0, 1}) {
        std::vector<std::string> rankConditions = conditions;
        db::Arguments arguments = conditionArguments;
        if (rank == 0) {
            // The index narrows the rows to test; LIKE decides.
            if (indexMatch) {
                rankConditions.emplace_back(ClipSearchIndex::membership);
                arguments.emplace_back(*indexMatch);
            }
            rankConditions.emplace_back(impl::kTextMatchGroup);
            impl::appendRepeated(arguments, pattern, impl::kTextMatchArgumentCount);
        } else {
            rankConditions.emplace_back(impl::kFolderNameMatch);
            arguments.emplace_back(pattern);
            rankConditions.push_back(impl::rankExpression() + " = 1");
            impl::appendRepeated(arguments, pattern, impl::kTextMatchArgumentCount);
        }
        // The cursor's rank goes on after the cursor's row; ranks before it are done, ranks after it
        // start from their first row.
        if (after && after->rank > rank) {
            rankConditions.emplace_back("0");
        } else if (after && after->rank == rank) {
            rankConditions.push_back(keyset);
            arguments.insert(arguments.end(), keysetArguments.begin(), keysetArguments.end());
        }
        arguments.emplace_back(rowLimit);
        ranks.push_back("SELECT * FROM (SELECT " + std::string(columnList) + ", " + std::to_string(rank) +
                        " AS match_rank" + std::string(impl::kSortColumns) + " FROM clip_item WHERE " +
                        impl::joined(rankConditions, " AND ") + order + ")");
        statement.arguments.insert(statement.arguments.end(), arguments.begin(), arguments.end());
    }
    statement.usesSearchIndex = indexMatch.has_value();
    statement.sql = impl::joined(ranks, " UNION ALL ") + " ORDER BY match_rank ASC,";
    if (snippetOrdering) statement.sql += " snippet_unpositioned ASC, snippet_position ASC,";
    statement.sql += " last_used_at DESC, id DESC LIMIT ?";
    statement.arguments.emplace_back(rowLimit);
    return statement;
}

} // namespace PageQuery

namespace {
namespace page_query_impl {

db::Error damagedRow(QStringView column, QStringView problem)
{
    return db::Error{SQLITE_MISMATCH,
                     QStringLiteral("clip row column %1 %2").arg(column.toString(), problem.toString())};
}

// Reads one column of a clip row by name, checking its type.
class ClipRowReader {
public:
    explicit ClipRowReader(const db::Row& row) : m_row(row) {}

    std::optional<db::Error> error;

    std::int64_t integer(QStringView name)
    {
        const db::Value* value = find(name);
        if (!value) return 0;
        if (const auto* number = std::get_if<std::int64_t>(value)) return *number;
        fail(name, std::holds_alternative<std::nullptr_t>(*value) ? u"is NULL" : u"is not an integer");
        return 0;
    }

    double real(QStringView name)
    {
        const db::Value* value = find(name);
        if (!value) return 0;
        if (const auto* number = std::get_if<double>(value)) return *number;
        // A REAL column hands back a whole number stored by an older writer as an integer.
        if (const auto* number = std::get_if<std::int64_t>(value)) return static_cast<double>(*number);
        fail(name, std::holds_alternative<std::nullptr_t>(*value) ? u"is NULL" : u"is not a number");
        return 0;
    }

    QString text(QStringView name)
    {
        auto value = optionalText(name);
        if (!value && !error) fail(name, u"is NULL");
        return value.value_or(QString());
    }

    std::optional<QString> optionalText(QStringView name)
    {
        const db::Value* value = find(name);
        if (!value || std::holds_alternative<std::nullptr_t>(*value)) return std::nullopt;
        if (const auto* string = std::get_if<QString>(value)) return *string;
        fail(name, u"is not a text");
        return std::nullopt;
    }

private:
    const db::Value* find(QStringView name)
    {
        if (error) return nullptr;
        const int index = m_row.indexOf(name);
        if (index < 0) {
            fail(name, u"is missing");
            return nullptr;
        }
        return &m_row.value(index);
    }

    void fail(QStringView name, QStringView problem)
    {
        if (!error) error = damagedRow(name, problem);
    }

    const db::Row& m_row;
};

} // namespace page_query_impl
} // namespace

db::Result<ClipItem> mapClipItem(const db::Row& row)
{
    page_query_impl::ClipRowReader reader(row);
    ClipItem item;
    item.id = reader.integer(u"id");
    item.kind = fromRaw<ClipKind>(reader.text(u"kind")).value_or(ClipKind::other);
    if (auto subkind = reader.optionalText(u"subkind")) {
        item.subkind = fromRaw<ClipSubkind>(*subkind).value_or(ClipSubkind::none);
    }
    auto bundle = reader.optionalText(u"source_bundle");
    auto name = reader.optionalText(u"source_name");
    if (bundle || name) item.source = SourceApp{std::move(bundle), std::move(name)};
    item.preview = reader.text(u"preview");
    item.customTitle = reader.optionalText(u"custom_title");
    item.ocrText = reader.optionalText(u"ocr_text");
    item.contentHash = reader.text(u"content_hash");
    item.thumbPath = reader.optionalText(u"thumb_path");
    item.byteSize = reader.integer(u"byte_size");
    item.isSnippet = reader.integer(u"is_snippet") != 0;
    item.manualCategoryID = reader.optionalText(u"manual_category_id");
    item.snippetFolderID = reader.optionalText(u"snippet_folder_id");
    item.snippetAbbreviation = reader.optionalText(u"snippet_abbreviation");
    item.snippetExpansionEnabled = reader.integer(u"snippet_expansion_enabled") != 0;
    item.createdAt = reader.real(u"created_at");
    item.updatedAt = reader.real(u"updated_at");
    item.lastUsedAt = reader.real(u"last_used_at");
    if (reader.error) return std::unexpected(*reader.error);
    return item;
}

} // namespace tulvo
