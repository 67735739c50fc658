// The one grammar of the highlighter: a single left-to-right pass over the UTF-16 text.

#include "codehighlight/CodeHighlighter.h"

#include <QChar>

#include <string_view>
#include <unordered_set>

namespace tulvo::CodeHighlighter {

namespace {

using Words = std::unordered_set<std::u16string_view>;

// Keywords of the common languages, case-sensitive; SQL's in upper case.
const Words& keywords()
{
    static const Words words = {
        u"abstract", u"and", u"as", u"assert", u"async", u"await", u"begin", u"break", u"case", u"catch",
        u"class", u"const", u"constexpr", u"continue", u"crate", u"def", u"default", u"defer", u"del",
        u"delete", u"do", u"done", u"elif", u"else", u"end", u"enum", u"esac", u"except", u"explicit",
        u"export", u"extends", u"extension", u"extern", u"fallthrough", u"false", u"fi", u"final", u"finally",
        u"fn", u"for", u"friend", u"from", u"func", u"function", u"global", u"go", u"goto", u"guard", u"if",
        u"impl", u"implements", u"import", u"in", u"init", u"inline", u"instanceof", u"interface",
        u"internal", u"is", u"lambda", u"let", u"local", u"loop", u"match", u"mod", u"module", u"mut",
        u"mutable", u"namespace", u"new", u"nil", u"noexcept", u"nonlocal", u"not", u"null", u"nullptr",
        u"of", u"open", u"operator", u"or", u"override", u"package", u"pass", u"private", u"protected",
        u"protocol", u"pub", u"public", u"raise", u"register", u"repeat", u"return", u"self", u"Self",
        u"sizeof", u"static", u"struct", u"super", u"switch", u"template", u"then", u"this", u"throw",
        u"throws", u"trait", u"true", u"try", u"typedef", u"typename", u"typeof", u"undefined", u"union",
        u"unless", u"until", u"use", u"using", u"val", u"var", u"virtual", u"void", u"volatile", u"where",
        u"while", u"with", u"yield", u"None", u"True", u"False", u"echo", u"fun", u"when", u"object", u"type",
        // SQL
        u"SELECT", u"FROM", u"WHERE", u"INSERT", u"INTO", u"VALUES", u"UPDATE", u"SET", u"DELETE", u"CREATE",
        u"TABLE", u"DROP", u"ALTER", u"JOIN", u"LEFT", u"RIGHT", u"INNER", u"OUTER", u"ON", u"AND", u"OR",
        u"NOT", u"NULL", u"ORDER", u"GROUP", u"BY", u"HAVING", u"LIMIT", u"AS", u"DISTINCT", u"UNION",
        u"INDEX", u"PRIMARY", u"KEY", u"IS", u"IN", u"LIKE", u"BETWEEN", u"EXISTS", u"CASE", u"WHEN", u"THEN",
        u"ELSE", u"END", u"DESC", u"ASC"};
    return words;
}

// Built-in type names that are not capitalised.
const Words& primitiveTypes()
{
    static const Words words = {
        u"int",      u"char",     u"bool",     u"boolean",  u"float",  u"double",  u"long",    u"short",
        u"unsigned", u"signed",   u"string",   u"byte",     u"auto",   u"size_t",  u"ssize_t", u"ptrdiff_t",
        u"wchar_t",  u"char8_t",  u"char16_t", u"char32_t", u"int8_t", u"int16_t", u"int32_t", u"int64_t",
        u"uint8_t",  u"uint16_t", u"uint32_t", u"uint64_t", u"usize",  u"isize",   u"u8",      u"u16",
        u"u32",      u"u64",      u"u128",     u"i8",       u"i16",    u"i32",     u"i64",     u"i128",
        u"f32",      u"f64",      u"str",      u"any",      u"number", u"bigint",  u"symbol",  u"never",
        u"unknown",  u"dict",     u"list",     u"tuple",    u"set",    u"bytes",   u"rune",    u"uint",
        u"float32",  u"float64",  u"int32",    u"int64",    u"uint32", u"uint64",  u"error"};
    return words;
}

// Words after a '#' at the start of a line that make it a preprocessing directive.
const Words& directives()
{
    static const Words words = {u"include", u"define", u"undef",   u"if",     u"ifdef",     u"ifndef",
                                u"else",    u"elif",   u"elifdef", u"endif",  u"pragma",    u"error",
                                u"warning", u"line",   u"import",  u"region", u"endregion", u"available"};
    return words;
}

std::u16string_view wordOf(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// The code point at `index` and how many code units it takes.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype& width)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    width = 1;
    return c.unicode();
}

bool isWordPart(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '$';
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isWordStart(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    return QChar::isLetter(c);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Horizontal white space only: a token's neighbours are looked for on its own line.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text), m_size(text.size()) {}

    std::vector<Token> run()
    {
        while (m_i < m_size)
            step();
        return std::move(m_tokens);
    }

private:
    QChar at(qsizetype index) const { return index < m_size ? m_text[index] : QChar(); }

    void emit(qsizetype start, qsizetype end, TokenClass tokenClass)
    {
        if (end > start) m_tokens.push_back({start, end - start, tokenClass});
    }

    qsizetype lineEnd(qsizetype from) const
    {
        const qsizetype found = m_text.indexOf(u'\n', from);
        return found < 0 ? m_size : found;
    }

    // The first character after `from` that is not a blank.
    qsizetype skipBlanks(qsizetype from) const
    {
        while (from < m_size && isBlank(m_text[from]))
            ++from;
        return from;
    }

    bool precededBySpace() const { return m_i == 0 || m_text[m_i - 1].isSpace(); }

    void step()
    {
        const QChar c = m_text[m_i];
        if (c == u'\n') {
            m_lineStart = true;
            ++m_i;
            return;
        }
        if (c.isSpace()) {
            ++m_i;
            return;
        }
        const bool atLineStart = m_lineStart;
        m_lineStart = false;
        const QChar next = at(m_i + 1);

        if (c == u'/' && next == u'/') return lineComment();
        if (c == u'/' && next == u'*') return blockComment(u"*/", 2);
        if (c == u'<' && m_text.mid(m_i).startsWith(u"<!--")) return blockComment(u"-->", 4);
        if (c == u'#') return hash(atLineStart);
        if (c == u'-' && next == u'-' && (m_i + 2 >= m_size || m_text[m_i + 2].isSpace()) && precededBySpace())
            return lineComment();
        if (c == u'"' || c == u'\'' || c == u'`') return quoted(c);
        if (isDigit(c) || (c == u'.' && isDigit(next) && !afterWord())) return number();
        if (c == u'@') return attribute();
        qsizetype width = 1;
        const char32_t code = codePointAt(m_text, m_i, width);
        if (isWordStart(code)) return identifier();
        m_lastSignificant = c;
        m_i += width;
    }

    bool afterWord() const
    {
        if (m_i == 0) return false;
        const QChar previous = m_text[m_i - 1];
        return previous.isLetterOrNumber() || previous == u'_';
    }

    void lineComment()
    {
        const qsizetype end = lineEnd(m_i);
        emit(m_i, end, TokenClass::comment);
        m_i = end;
    }

    void blockComment(QStringView closing, qsizetype openingLength)
    {
        const qsizetype found = m_text.indexOf(closing, m_i + openingLength);
        const qsizetype end = found < 0 ? m_size : found + closing.size();
        emit(m_i, end, TokenClass::comment);
        m_i = end;
    }

    void hash(bool atLineStart)
    {
        if (atLineStart) {
            qsizetype wordStart = skipBlanks(m_i + 1);
            qsizetype wordEnd = wordStart;
            while (wordEnd < m_size && m_text[wordEnd].isLetter())
                ++wordEnd;
            if (wordEnd > wordStart &&
                directives().contains(wordOf(m_text.sliced(wordStart, wordEnd - wordStart)))) {
                // To the end of the line, over lines continued with a backslash.
                qsizetype end = lineEnd(m_i);
                while (end < m_size && end > 0 && m_text[end - 1] == u'\\')
                    end = lineEnd(end + 1);
                emit(m_i, end, TokenClass::preprocessor);
                m_i = end;
                return;
            }
        }
        // A colour in hexadecimal ("#1e90ff").
        qsizetype digits = m_i + 1;
        while (digits < m_size && isHexDigit(m_text[digits]))
            ++digits;
        const qsizetype count = digits - m_i - 1;
        if ((count == 3 || count == 4 || count == 6 || count == 8) &&
            (digits >= m_size || !m_text[digits].isLetterOrNumber())) {
            emit(m_i, digits, TokenClass::number);
            m_i = digits;
            m_lastSignificant = u'0';
            return;
        }
        if (atLineStart || precededBySpace()) return lineComment();
        m_lastSignificant = u'#';
        ++m_i;
    }

    void quoted(QChar quote)
    {
        const qsizetype start = m_i;
        if (quote == u'\'' && isLifetime()) {
            m_lastSignificant = quote;
            ++m_i;
            return;
        }
        qsizetype end = -1;
        if (at(m_i + 1) == quote && at(m_i + 2) == quote && quote != u'`') {
            const QChar triple[3] = {quote, quote, quote};
            const qsizetype found = m_text.indexOf(QStringView(triple, 3), m_i + 3);
            end = found < 0 ? m_size : found + 3;
        } else {
            const bool multiline = quote == u'`';
            qsizetype index = m_i + 1;
            while (index < m_size) {
                const QChar c = m_text[index];
                if (c == u'\\') {
                    index += 2;
                    continue;
                }
                if (c == quote) {
                    end = index + 1;
                    break;
                }
                if (c == u'\n' && !multiline) break;
                ++index;
            }
            if (end < 0) {
                if (quote == u'\'') {
                    // An apostrophe without its partner on the line (a lifetime, prose): plain.
                    m_lastSignificant = quote;
                    ++m_i;
                    return;
                }
                end = std::min(index, m_size);
            }
        }
        // A quoted key before a colon ("name": 1) is a property.
        const qsizetype after = skipBlanks(end);
        const bool isKey = quote != u'`' && at(after) == u':' && at(after + 1) != u':';
        emit(start, end, isKey ? TokenClass::property : TokenClass::string);
        m_i = end;
        m_lastSignificant = quote;
    }

    // A Rust lifetime ('a in <'a>, &'a and , 'b) rather than a character literal.
    bool isLifetime() const
    {
        if (m_lastSignificant != u'<' && m_lastSignificant != u'&' && m_lastSignificant != u',') return false;
        qsizetype width = 1;
        if (m_i + 1 >= m_size || !isWordStart(codePointAt(m_text, m_i + 1, width))) return false;
        return at(wordEnd(m_i + 1)) != u'\'';
    }

    void number()
    {
        const qsizetype start = m_i;
        const QChar base = at(m_i + 1).toLower();
        if (m_text[m_i] == u'0' && (base == u'x' || base == u'b' || base == u'o')) {
            m_i += 2;
            while (m_i < m_size && (isHexDigit(m_text[m_i]) || m_text[m_i] == u'_'))
                ++m_i;
        } else {
            while (m_i < m_size && (isDigit(m_text[m_i]) || m_text[m_i] == u'_'))
                ++m_i;
            if (at(m_i) == u'.' && isDigit(at(m_i + 1))) {
                ++m_i;
                while (m_i < m_size && (isDigit(m_text[m_i]) || m_text[m_i] == u'_'))
                    ++m_i;
            }
            const QChar e = at(m_i);
            if (e == u'e' || e == u'E') {
                qsizetype index = m_i + 1;
                if (at(index) == u'+' || at(index) == u'-') ++index;
                if (isDigit(at(index))) {
                    m_i = index;
                    while (m_i < m_size && isDigit(m_text[m_i]))
                        ++m_i;
                }
            }
        }
        // Suffixes: 10u, 2.5f, 7i64, 100ms.
        while (m_i < m_size && (m_text[m_i].isLetterOrNumber() || m_text[m_i] == u'_'))
            ++m_i;
        emit(start, m_i, TokenClass::number);
        m_lastSignificant = u'0';
    }

    qsizetype wordEnd(qsizetype from) const
    {
        while (from < m_size) {
            qsizetype width = 1;
            if (!isWordPart(codePointAt(m_text, from, width))) break;
            from += width;
        }
        return from;
    }

    void attribute()
    {
        qsizetype width = 1;
        if (m_i + 1 < m_size && isWordStart(codePointAt(m_text, m_i + 1, width))) {
            const qsizetype end = wordEnd(m_i + 1);
            emit(m_i, end, TokenClass::preprocessor);
            m_i = end;
            m_lastSignificant = u'a';
            return;
        }
        m_lastSignificant = u'@';
        ++m_i;
    }

    void identifier()
    {
        const qsizetype start = m_i;
        const qsizetype end = wordEnd(m_i);
        const QStringView word = m_text.sliced(start, end - start);
        const qsizetype after = skipBlanks(end);
        const QChar following = at(after);
        const bool isCalled = following == u'(';
        TokenClass tokenClass = TokenClass::plain;
        if (m_lastSignificant == u'.') {
            tokenClass = isCalled ? TokenClass::call : TokenClass::dotAccess;
        } else if (keywords().contains(wordOf(word))) {
            tokenClass = TokenClass::keyword;
        } else if (primitiveTypes().contains(wordOf(word)) || isTypeName(word)) {
            tokenClass = TokenClass::type;
        } else if (isCalled) {
            tokenClass = TokenClass::call;
        } else if (following == u':' && at(after + 1) != u':') {
            tokenClass = TokenClass::property;
        }
        if (tokenClass != TokenClass::plain) emit(start, end, tokenClass);
        m_i = end;
        m_lastSignificant = u'a';
    }

    // A capitalised name with a lower-case letter in it (String, URLSession); ALL_CAPS stays plain.
    static bool isTypeName(QStringView word)
    {
        if (!word.front().isUpper()) return false;
        for (const QChar c : word)
            if (c.isLower()) return true;
        return false;
    }

    QStringView m_text;
    qsizetype m_size;
    qsizetype m_i = 0;
    bool m_lineStart = true;
    // The last character of the previous token or punctuation (white space skipped).
    QChar m_lastSignificant;
    std::vector<Token> m_tokens;
};

} // namespace

std::vector<Token> tokenize(QStringView text)
{
    return Scanner(text).run();
}

} // namespace tulvo::CodeHighlighter
