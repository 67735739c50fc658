#pragma once

// The parsed search box: free words and quoted phrases to look for, and filter words.

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

#include "core/TextRules.h"

namespace tulvo {

// A filter of the search box. Cases in this order: type, app, today, snippet.
struct SearchToken {
    // "type:<value>": kind or subkind name, kept lower-cased.
    struct Type {
        QString value;
        bool operator==(const Type&) const = default;
    };
    // "app:<value>": application name or bundle identifier, as typed.
    struct App {
        QString value;
        bool operator==(const App&) const = default;
    };
    // "today": created since the start of the current day.
    struct Today {
        bool operator==(const Today&) const = default;
    };
    // "is:snippet": snippets only, in snippet order.
    struct Snippet {
        bool operator==(const Snippet&) const = default;
    };

    std::variant<Type, App, Today, Snippet> value;

    bool operator==(const SearchToken&) const = default;

    static SearchToken type(QString value) { return {Type{std::move(value)}}; }
    static SearchToken app(QString value) { return {App{std::move(value)}}; }
    static SearchToken today() { return {Today{}}; }
    static SearchToken snippet() { return {Snippet{}}; }

    bool isType() const { return std::holds_alternative<Type>(value); }
    bool isApp() const { return std::holds_alternative<App>(value); }
    bool isToday() const { return std::holds_alternative<Today>(value); }
    bool isSnippet() const { return std::holds_alternative<Snippet>(value); }
};

struct SearchQuery {
    std::vector<QString> terms; // in the order typed, with their case
    std::vector<SearchToken> tokens;

    bool operator==(const SearchQuery&) const = default;

    static SearchQuery empty() { return {}; }
    bool isEmpty() const { return terms.empty() && tokens.empty(); }
};

namespace SearchQueryParser {

// Never fails: text that is no filter is a term.
SearchQuery parse(QStringView text);

} // namespace SearchQueryParser

namespace SearchHighlight {

// Non-overlapping case-insensitive occurrences of `needle` in `text`, in order (UTF-16 offsets on
// character boundaries). Empty when either is empty.
std::vector<text::TextRange> ranges(QStringView needle, QStringView text);

// The text a row shows so that a match is visible: the fallback, with white space collapsed and
// trimmed, when only the fallback contains the needle; otherwise the title.
QString displaySource(const QString& title, const std::optional<QString>& fallback, QStringView needle);

} // namespace SearchHighlight

} // namespace tulvo
