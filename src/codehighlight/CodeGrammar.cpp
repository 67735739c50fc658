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
    explicit Scanner(QStringView text) : text_(text), size_(text.size()) {}

    std::vector<Token> run()
    {
        while (i_ < size_)
            step();
        return std::move(tokens_);
    }

private:
    QChar at(qsizetype index) const { return index < size_ ? text_[index] : QChar(); }

    void emit(qsizetype start, qsizetype end, TokenClass tokenClass)
    {
        if (end > start) tokens_.push_back({start, end - start, tokenClass});
    }

    qsizetype lineEnd(qsizetype from) const
    {
        const qsizetype found = text_.indexOf(u'\n', from);
        return found < 0 ? size_ : found;
    }

    // The first character after `from` that is not a blank.
    qsizetype skipBlanks(qsizetype from) const
    {
        while (from < size_ && isBlank(text_[from]))
            ++from;
        return from;
    }

    bool precededBySpace() const { return i_ == 0 || text_[i_ - 1].isSpace(); }

    void step()
    {
        const QChar c = text_[i_];
        if (c == u'\n') {
            lineStart_ = true;
            ++i_;
            return;
        }
        if (c.isSpace()) {
            ++i_;
            return;
        }
        const bool atLineStart = lineStart_;
        lineStart_ = false;
        const QChar next = at(i_ + 1);

        if (c == u'/' && next == u'/') return lineComment();
        if (c == u'/' && next == u'*') return blockComment(u"*/", 2);
        if (c == u'<' && text_.mid(i_).startsWith(u"<!--")) return blockComment(u"-->", 4);
        if (c == u'#') return hash(atLineStart);
        if (c == u'-' && next == u'-' && (i_ + 2 >= size_ || text_[i_ + 2].isSpace()) && precededBySpace())
            return lineComment();
        if (c == u'"' || c == u'\'' || c == u'`') return quoted(c);
        if (isDigit(c) || (c == u'.' && isDigit(next) && !afterWord())) return number();
        if (c == u'@') return attribute();
        qsizetype width = 1;
        const char32_t code = codePointAt(text_, i_, width);
        if (isWordStart(code)) return identifier();
        lastSignificant_ = c;
        i_ += width;
    }

    bool afterWord() const
    {
        if (i_ == 0) return false;
        const QChar previous = text_[i_ - 1];
        return previous.isLetterOrNumber() || previous == u'_';
    }

    void lineComment()
    {
        const qsizetype end = lineEnd(i_);
        emit(i_, end, TokenClass::comment);
        i_ = end;
    }

    void blockComment(QStringView closing, qsizetype openingLength)
    {
        const qsizetype found = text_.indexOf(closing, i_ + openingLength);
        const qsizetype end = found < 0 ? size_ : found + closing.size();
        emit(i_, end, TokenClass::comment);
        i_ = end;
    }

    void hash(bool atLineStart)
    {
        if (atLineStart) {
            qsizetype wordStart = skipBlanks(i_ + 1);
            qsizetype wordEnd = wordStart;
            while (wordEnd < size_ && text_[wordEnd].isLetter())
                ++wordEnd;
            if (wordEnd > wordStart &&
                directives().contains(wordOf(text_.sliced(wordStart, wordEnd - wordStart)))) {
                // To the end of the line, over lines continued with a backslash.
                qsizetype end = lineEnd(i_);
                while (end < size_ && end > 0 && text_[end - 1] == u'\\')
                    end = lineEnd(end + 1);
                emit(i_, end, TokenClass::preprocessor);
                i_ = end;
                return;
            }
        }
        // A colour in hexadecimal ("#1e90ff").
        qsizetype digits = i_ + 1;
        while (digits < size_ && isHexDigit(text_[digits]))
            ++digits;
        const qsizetype count = digits - i_ - 1;
        if ((count == 3 || count == 4 || count == 6 || count == 8) &&
            (digits >= size_ || !text_[digits].isLetterOrNumber())) {
            emit(i_, digits, TokenClass::number);
            i_ = digits;
            lastSignificant_ = u'0';
            return;
        }
        if (atLineStart || precededBySpace()) return lineComment();
        lastSignificant_ = u'#';
        ++i_;
    }

    void quoted(QChar quote)
    {
        const qsizetype start = i_;
        if (quote == u'\'' && isLifetime()) {
            lastSignificant_ = quote;
            ++i_;
            return;
        }
        qsizetype end = -1;
        if (at(i_ + 1) == quote && at(i_ + 2) == quote && quote != u'`') {
            const QChar triple[3] = {quote, quote, quote};
            const qsizetype found = text_.indexOf(QStringView(triple, 3), i_ + 3);
            end = found < 0 ? size_ : found + 3;
        } else {
            const bool multiline = quote == u'`';
            qsizetype index = i_ + 1;
            while (index < size_) {
                const QChar c = text_[index];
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
                    lastSignificant_ = quote;
                    ++i_;
                    return;
                }
                end = std::min(index, size_);
            }
        }
        // A quoted key before a colon ("name": 1) is a property.
        const qsizetype after = skipBlanks(end);
        const bool isKey = quote != u'`' && at(after) == u':' && at(after + 1) != u':';
        emit(start, end, isKey ? TokenClass::property : TokenClass::string);
        i_ = end;
        lastSignificant_ = quote;
    }

    // A Rust lifetime ('a in <'a>, &'a and , 'b) rather than a character literal.
    bool isLifetime() const
    {
        if (lastSignificant_ != u'<' && lastSignificant_ != u'&' && lastSignificant_ != u',') return false;
        qsizetype width = 1;
        if (i_ + 1 >= size_ || !isWordStart(codePointAt(text_, i_ + 1, width))) return false;
        return at(wordEnd(i_ + 1)) != u'\'';
    }

    void number()
    {
        const qsizetype start = i_;
        const QChar base = at(i_ + 1).toLower();
        if (text_[i_] == u'0' && (base == u'x' || base == u'b' || base == u'o')) {
            i_ += 2;
            while (i_ < size_ && (isHexDigit(text_[i_]) || text_[i_] == u'_'))
                ++i_;
        } else {
            while (i_ < size_ && (isDigit(text_[i_]) || text_[i_] == u'_'))
                ++i_;
            if (at(i_) == u'.' && isDigit(at(i_ + 1))) {
                ++i_;
                while (i_ < size_ && (isDigit(text_[i_]) || text_[i_] == u'_'))
                    ++i_;
            }
            const QChar e = at(i_);
            if (e == u'e' || e == u'E') {
                qsizetype index = i_ + 1;
                if (at(index) == u'+' || at(index) == u'-') ++index;
                if (isDigit(at(index))) {
                    i_ = index;
                    while (i_ < size_ && isDigit(text_[i_]))
                        ++i_;
                }
            }
        }
        // Suffixes: 10u, 2.5f, 7i64, 100ms.
        while (i_ < size_ && (text_[i_].isLetterOrNumber() || text_[i_] == u'_'))
            ++i_;
        emit(start, i_, TokenClass::number);
        lastSignificant_ = u'0';
    }

    qsizetype wordEnd(qsizetype from) const
    {
        while (from < size_) {
            qsizetype width = 1;
            if (!isWordPart(codePointAt(text_, from, width))) break;
            from += width;
        }
        return from;
    }

    void attribute()
    {
        qsizetype width = 1;
        if (i_ + 1 < size_ && isWordStart(codePointAt(text_, i_ + 1, width))) {
            const qsizetype end = wordEnd(i_ + 1);
            emit(i_, end, TokenClass::preprocessor);
            i_ = end;
            lastSignificant_ = u'a';
            return;
        }
        lastSignificant_ = u'@';
        ++i_;
    }

    void identifier()
    {
        const qsizetype start = i_;
        const qsizetype end = wordEnd(i_);
        const QStringView word = text_.sliced(start, end - start);
        const qsizetype after = skipBlanks(end);
        const QChar following = at(after);
        const bool isCalled = following == u'(';
        TokenClass tokenClass = TokenClass::plain;
        if (lastSignificant_ == u'.') {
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
        i_ = end;
        lastSignificant_ = u'a';
    }

    // A capitalised name with a lower-case letter in it (String, URLSession); ALL_CAPS stays plain.
    static bool isTypeName(QStringView word)
    {
        if (!word.front().isUpper()) return false;
        for (const QChar c : word)
            if (c.isLower()) return true;
        return false;
    }

    QStringView text_;
    qsizetype size_;
    qsizetype i_ = 0;
    bool lineStart_ = true;
    // The last character of the previous token or punctuation (white space skipped).
    QChar lastSignificant_;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> tokenize(QStringView text)
{
    return Scanner(text).run();
}

} // namespace tulvo::CodeHighlighter
