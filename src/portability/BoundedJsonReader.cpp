#include "portability/BoundedJsonReader.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace tulvo {

enum class BoundedJsonReader::State : std::uint8_t {
    value,                 // a value must come (the document's, an element after ",", a member's after ":")
    valueOrEnd,            // after "[": an element or "]"
    keyOrEnd,              // after "{": a key or "}"
    key,                   // after "," in an object
    colon,                 // after a key
    separator,             // after a value inside a container: "," or its end
    done,                  // after the document's value: whitespace only
    string,                // inside a string or key
    escape,                // after "\"
    unicode,               // inside "\uXXXX"
    lowSurrogateBackslash, // after a high surrogate: "\" of the low one
    lowSurrogateU,         // then "u"
    number,
    literal,
};

namespace {
// Unique inner name: the library is built as a unity build.
namespace bounded_json_reader_impl {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the text is a JSON number, and whether it is written as an integer.
bool numberGrammar(const std::string& text, bool& integral)
{
    std::size_t at = 0;
    const std::size_t size = text.size();
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < size && isDigit(text[at]))
            ++at;
        return at > start;
    };
    if (at < size && text[at] == '-') ++at;
    if (at >= size) return false;
    if (text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    integral = true;
    if (at < size && text[at] == '.') {
        ++at;
        integral = false;
        if (!digits()) return false;
    }
    if (at < size && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        integral = false;
        if (at < size && (text[at] == '+' || text[at] == '-')) ++at;
        if (!digits()) return false;
    }
    return at == size;
}

} // namespace bounded_json_reader_impl
} // namespace

BoundedJsonReader::BoundedJsonReader(Limits limits, Events& events)
    : m_limits(limits), m_events(events), m_state(State::value)
{
}

BoundedJsonReader::~BoundedJsonReader() = default;

bool BoundedJsonReader::failWith(Error::Kind kind)
{
    if (!m_error) m_error = Error{kind, m_offset};
    return false;
}

std::expected<void, BoundedJsonReader::Error> BoundedJsonReader::fail(Error::Kind kind)
{
    failWith(kind);
    return std::unexpected(*m_error);
}

bool BoundedJsonReader::appendToken(const char* data, std::size_t size)
{
    if (std::int64_t(m_token.size() + size) > m_limits.maxTokenBytes)
        return failWith(Error::Kind::tokenTooLarge);
    m_token.append(data, size);
    return true;
}

bool BoundedJsonReader::appendCodePoint(std::uint32_t codePoint)
{
    char bytes[4];
    std::size_t size = 0;
    if (codePoint < 0x80) {
        bytes[size++] = char(codePoint);
    } else if (codePoint < 0x800) {
        bytes[size++] = char(0xC0 | (codePoint >> 6));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes[size++] = char(0xE0 | (codePoint >> 12));
        bytes[size++] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    } else {
        bytes[size++] = char(0xF0 | (codePoint >> 18));
        bytes[size++] = char(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[size++] = char(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (codePoint & 0x3F));
    }
    return appendToken(bytes, size);
}

bool BoundedJsonReader::emitScalar(nlohmann::json&& value)
{
    if (!m_events.scalar(std::move(value))) return failWith(Error::Kind::stopped);
    return afterValue();
}

bool BoundedJsonReader::afterValue()
{
    m_state = m_containers.empty() ? State::done : State::separator;
    return true;
}

bool BoundedJsonReader::finishString()
{
    std::string text = std::move(m_token);
    m_token = std::string();
    if (m_tokenIsKey) {
        if (!m_events.key(std::move(text))) return failWith(Error::Kind::stopped);
        m_state = State::colon;
        return true;
    }
    return emitScalar(nlohmann::json(std::move(text)));
}

bool BoundedJsonReader::finishNumber()
{
    using namespace bounded_json_reader_impl;
    bool integral = false;
    if (!numberGrammar(m_token, integral)) return failWith(Error::Kind::syntax);
    const char* first = m_token.data();
    const char* last = first + m_token.size();
    nlohmann::json value;
    bool converted = false;
    if (integral) {
        if (m_token.front() == '-') {
            std::int64_t number = 0;
            if (std::from_chars(first, last, number).ec == std::errc()) {
                value = number;
                converted = true;
            }
        } else {
            std::uint64_t number = 0;
            if (std::from_chars(first, last, number).ec == std::errc()) {
                value = number;
                converted = true;
            }
        }
    }
    if (!converted) {
        double number = 0;
        const auto result = std::from_chars(first, last, number);
        // Out of the range of a double: nlohmann's parser refuses it too.
        if (result.ec != std::errc() || !std::isfinite(number)) return failWith(Error::Kind::syntax);
        value = number;
    }
    m_token.clear();
    return emitScalar(std::move(value));
}

bool BoundedJsonReader::startValue(char c)
{
    switch (c) {
    case '{':
    case '[':
        if (std::int64_t(m_containers.size()) >= m_limits.maxDepth) return failWith(Error::Kind::tooDeep);
        m_containers.push_back(c);
        if (!(c == '{' ? m_events.beginObject() : m_events.beginArray()))
            return failWith(Error::Kind::stopped);
        m_state = c == '{' ? State::keyOrEnd : State::valueOrEnd;
        return true;
    case '"':
        m_tokenIsKey = false;
        m_token.clear();
        m_state = State::string;
        return true;
    case 't':
        m_literal = "rue";
        m_token = "t";
        m_state = State::literal;
        return true;
    case 'f':
        m_literal = "alse";
        m_token = "f";
        m_state = State::literal;
        return true;
    case 'n':
        m_literal = "ull";
        m_token = "n";
        m_state = State::literal;
        return true;
    default:
        if (c == '-' || bounded_json_reader_impl::isDigit(c)) {
            m_token.assign(1, c);
            m_state = State::number;
            return true;
        }
        return failWith(Error::Kind::syntax);
    }
}

bool BoundedJsonReader::step(char c)
{
    using namespace bounded_json_reader_impl;
    const auto byte = static_cast<unsigned char>(c);
    switch (m_state) {
    case State::value:
        if (isWhitespace(c)) return true;
        return startValue(c);
    case State::valueOrEnd:
        if (isWhitespace(c)) return true;
        if (c == ']') {
            m_containers.pop_back();
            if (!m_events.endArray()) return failWith(Error::Kind::stopped);
            return afterValue();
        }
        return startValue(c);
    case State::keyOrEnd:
    case State::key:
        if (isWhitespace(c)) return true;
        if (c == '}' && m_state == State::keyOrEnd) {
            m_containers.pop_back();
            if (!m_events.endObject()) return failWith(Error::Kind::stopped);
            return afterValue();
        }
        if (c != '"') return failWith(Error::Kind::syntax);
        m_tokenIsKey = true;
        m_token.clear();
        m_state = State::string;
        return true;
    case State::colon:
        if (isWhitespace(c)) return true;
        if (c != ':') return failWith(Error::Kind::syntax);
        m_state = State::value;
        return true;
    case State::separator: {
        if (isWhitespace(c)) return true;
        const bool inObject = m_containers.back() == '{';
        if (c == ',') {
            m_state = inObject ? State::key : State::value;
            return true;
        }
        if (c != (inObject ? '}' : ']')) return failWith(Error::Kind::syntax);
        m_containers.pop_back();
        if (!(inObject ? m_events.endObject() : m_events.endArray())) return failWith(Error::Kind::stopped);
        return afterValue();
    }
    case State::done:
        if (isWhitespace(c)) return true;
        return failWith(Error::Kind::syntax);
    case State::string:
        if (m_utf8Pending > 0) {
            if (byte < m_utf8Low || byte > m_utf8High) return failWith(Error::Kind::syntax);
            --m_utf8Pending;
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            return appendToken(&c, 1);
        }
        if (c == '"') return finishString();
        if (c == '\\') {
            m_state = State::escape;
            return true;
        }
        if (byte < 0x20) return failWith(Error::Kind::syntax);
        if (byte >= 0x80) {
            // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF.
            if (byte >= 0xC2 && byte <= 0xDF) {
                m_utf8Pending = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                m_utf8Pending = 2;
                if (byte == 0xE0) m_utf8Low = 0xA0;
                if (byte == 0xED) m_utf8High = 0x9F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                m_utf8Pending = 3;
                if (byte == 0xF0) m_utf8Low = 0x90;
                if (byte == 0xF4) m_utf8High = 0x8F;
            } else {
                return failWith(Error::Kind::syntax);
            }
        }
        return appendToken(&c, 1);
    case State::escape: {
        char plain = 0;
        switch (c) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u':
            m_escape = 0;
            m_escapeDigits = 0;
            m_state = State::unicode;
            return true;
        default: return failWith(Error::Kind::syntax);
        }
        m_state = State::string;
        return appendToken(&plain, 1);
    }
    case State::unicode: {
        const int digit = hexValue(c);
        if (digit < 0) return failWith(Error::Kind::syntax);
        m_escape = m_escape * 16 + std::uint32_t(digit);
        if (++m_escapeDigits < 4) return true;
        const std::uint32_t unit = m_escape;
        if (m_highSurrogate != 0) {
            if (unit < 0xDC00 || unit > 0xDFFF) return failWith(Error::Kind::syntax);
            const std::uint32_t codePoint = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
            m_highSurrogate = 0;
            m_state = State::string;
            return appendCodePoint(codePoint);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_highSurrogate = unit;
            m_state = State::lowSurrogateBackslash;
            return true;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) return failWith(Error::Kind::syntax);
        m_state = State::string;
        return appendCodePoint(unit);
    }
    case State::lowSurrogateBackslash:
        if (c != '\\') return failWith(Error::Kind::syntax);
        m_state = State::lowSurrogateU;
        return true;
    case State::lowSurrogateU:
        if (c != 'u') return failWith(Error::Kind::syntax);
        m_escape = 0;
        m_escapeDigits = 0;
        m_state = State::unicode;
        return true;
    case State::number:
        if (isNumberChar(c)) return appendToken(&c, 1);
        // The number ended at this character, which belongs to what follows.
        if (!finishNumber()) return false;
        return step(c);
    case State::literal:
        if (c != *m_literal) return failWith(Error::Kind::syntax);
        m_token.push_back(c);
        if (*++m_literal != '\0') return true;
        {
            nlohmann::json value;
            if (m_token == "true")
                value = true;
            else if (m_token == "false")
                value = false;
            m_token.clear();
            return emitScalar(std::move(value));
        }
    }
    return failWith(Error::Kind::syntax);
}

std::expected<void, BoundedJsonReader::Error> BoundedJsonReader::feed(const char* data, std::int64_t size)
{
    if (m_error) return std::unexpected(*m_error);
    if (size > m_limits.maxDocumentBytes - m_offset) {
        m_offset = m_limits.maxDocumentBytes;
        return fail(Error::Kind::documentTooLarge);
    }
    // Where whitespace may come: between tokens, not inside one (nor between the halves of a
    // surrogate pair).
    const auto betweenTokens = [](State state) {
        switch (state) {
        case State::value:
        case State::valueOrEnd:
        case State::keyOrEnd:
        case State::key:
        case State::colon:
        case State::separator:
        case State::done: return true;
        default: return false;
        }
    };
    const char* const end = data + size;
    for (const char* at = data; at < end;) {
        // The common runs in bulk: whitespace between tokens, plain ASCII inside a string.
        if (m_state == State::string && m_utf8Pending == 0) {
            const char* run = at;
            while (run < end && static_cast<unsigned char>(*run) >= 0x20 &&
                   static_cast<unsigned char>(*run) < 0x80 && *run != '"' && *run != '\\')
                ++run;
            if (run > at) {
                if (!appendToken(at, std::size_t(run - at))) return std::unexpected(*m_error);
                m_offset += run - at;
                at = run;
                continue;
            }
        } else if (betweenTokens(m_state)) {
            const char* run = at;
            while (run < end && bounded_json_reader_impl::isWhitespace(*run))
                ++run;
            if (run > at) {
                m_offset += run - at;
                at = run;
                continue;
            }
        }
        if (!step(*at)) return std::unexpected(*m_error);
        ++m_offset;
        ++at;
    }
    return {};
}

std::expected<void, BoundedJsonReader::Error> BoundedJsonReader::finish()
{
    if (m_error) return std::unexpected(*m_error);
    // A number at the very end has no character after it to end it.
    if (m_state == State::number && m_containers.empty() && !finishNumber()) return std::unexpected(*m_error);
    if (m_state != State::done) return fail(Error::Kind::syntax);
    return {};
}

std::expected<void, BoundedJsonReader::Error> BoundedJsonReader::read(const Source& source, Limits limits,
                                                                      Events& events)
{
    BoundedJsonReader reader(limits, events);
    QByteArray piece;
    for (;;) {
        piece.clear();
        if (!source(piece)) return reader.fail(Error::Kind::unreadable);
        if (piece.isEmpty()) return reader.finish();
        if (auto fed = reader.feed(piece.constData(), piece.size()); !fed) return fed;
    }
}

} // namespace tulvo
