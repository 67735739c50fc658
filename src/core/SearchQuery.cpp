#include "SearchQuery.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tulvo {

namespace {

struct Segment {
    QString text;
    bool quoted = false;
};

bool isSeparator(const QString& character)
{
    return character == u" " || character == u"\t" || character == u"\n" || character == u"\r";
}

// Walks the text by user-perceived characters; an unclosed quote quotes the rest of the text.
std::vector<Segment> segments(QStringView text)
{
    std::vector<Segment> result;
    QString current;
    bool inQuotes = false;
    for (const QString& character : text::graphemeClusters(text)) {
        if (character == u"\"") {
            if (!current.isEmpty()) {
                result.push_back({current, inQuotes});
                current.clear();
            }
            inQuotes = !inQuotes;
        } else if (isSeparator(character)) {
            if (inQuotes) {
                current += character;
            } else if (!current.isEmpty()) {
                result.push_back({current, false});
                current.clear();
            }
        } else {
            current += character;
        }
    }
    if (!current.isEmpty()) result.push_back({current, inQuotes});
    return result;
}

bool hasToken(const SearchQuery& query, bool (SearchToken::*is)() const)
{
    return std::ranges::any_of(query.tokens, [is](const SearchToken& token) { return (token.*is)(); });
}

// Splits at the first ":" character; none when there is no colon.
std::optional<std::pair<QString, QString>> splitKeyValue(const QString& segment)
{
    const QStringList characters = text::graphemeClusters(segment);
    const auto colon = std::ranges::find(characters, QStringLiteral(":"));
    if (colon == characters.end()) return std::nullopt;
    QString key;
    QString value;
    for (auto it = characters.begin(); it != colon; ++it)
        key += *it;
    for (auto it = colon + 1; it != characters.end(); ++it)
        value += *it;
    return std::pair{key, value};
}

// Adds the filter a "key:value" segment names; false when the segment is a term after all.
bool addFilter(SearchQuery& query, const QString& key, const QString& value)
{
    if (value.isEmpty()) return false;
    if (key == u"type") {
        // The last "type:" wins and stands last.
        std::erase_if(query.tokens, [](const SearchToken& token) { return token.isType(); });
        query.tokens.push_back(SearchToken::type(text::lowercased(value)));
        return true;
    }
    if (key == u"app") {
        query.tokens.push_back(SearchToken::app(value));
        return true;
    }
    if (key == u"is" && text::lowercased(value) == u"snippet") {
        if (!hasToken(query, &SearchToken::isSnippet)) query.tokens.push_back(SearchToken::snippet());
        return true;
    }
    return false;
}

} // namespace

SearchQuery SearchQueryParser::parse(QStringView text)
{
    SearchQuery query;
    for (const Segment& segment : segments(text)) {
        if (segment.text.isEmpty()) continue;
        if (segment.quoted) {
            query.terms.push_back(segment.text);
            continue;
        }
        if (text::lowercased(segment.text) == u"today") {
            if (!hasToken(query, &SearchToken::isToday)) query.tokens.push_back(SearchToken::today());
            continue;
        }
        if (const auto keyValue = splitKeyValue(segment.text)) {
            if (addFilter(query, text::lowercased(keyValue->first), keyValue->second)) continue;
        }
        query.terms.push_back(segment.text);
    }
    return query;
}

std::vector<text::TextRange> SearchHighlight::ranges(QStringView needle, QStringView text)
{
    return text::findAllCaseInsensitive(text, needle);
}

QString SearchHighlight::displaySource(const QString& title, const std::optional<QString>& fallback,
                                       QStringView needle)
{
    if (needle.isEmpty() || text::containsCaseInsensitive(title, needle)) return title;
    if (!fallback || !text::containsCaseInsensitive(*fallback, needle)) return title;
    static const QRegularExpression whitespaceRun(QStringLiteral("[\\t\\n\\f\\r\\p{Z}]+"));
    QString collapsed = *fallback;
    collapsed.replace(whitespaceRun, QStringLiteral(" "));
    return text::trimmedWhitespaceAndNewlines(collapsed);
}

} // namespace tulvo
