#pragma once

// Reads a JSON document (RFC 8259, UTF-8) as a stream of events, piece by piece, in memory bounded by
// its limits rather than by the document: it keeps the one token being read (a string, a key or a
// number), capped by maxTokenBytes, and one byte per open container, capped by maxDepth; whitespace
// and structure are never kept. The whole document is capped by maxDocumentBytes. Every limit is
// checked as the bytes arrive, before anything past it is kept, so a hostile document is refused
// after reading at most the cap.
//
// Scalars reach the handler as nlohmann::json values with the types nlohmann's own parser gives
// them (an integer without fraction or exponent is a signed or unsigned integer when it fits, else
// a floating-point number), so the decoders written against that library apply unchanged.

#include <QByteArray>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tulvo {

class BoundedJsonReader {
public:
    struct Limits {
        std::int64_t maxDocumentBytes = 0;
        // One string (after unescaping, in UTF-8) or one number's text.
        std::int64_t maxTokenBytes = 0;
        // Arrays and objects open at once.
        int maxDepth = 0;
    };

    // What the document is handed to. False from any event stops the reading with `stopped`.
    class Events {
    public:
        virtual ~Events() = default;
        virtual bool beginObject() = 0;
        virtual bool endObject() = 0;
        virtual bool beginArray() = 0;
        virtual bool endArray() = 0;
        virtual bool key(std::string&& key) = 0;
        // A string, number, true, false or null.
        virtual bool scalar(nlohmann::json&& value) = 0;
    };

    struct Error {
        enum class Kind {
            syntax,           // not valid JSON (or not valid UTF-8)
            documentTooLarge, // more than maxDocumentBytes
            tokenTooLarge,    // a string or number longer than maxTokenBytes
            tooDeep,          // more than maxDepth containers open at once
            stopped,          // the handler said stop
            unreadable,       // the source failed
        };
        Kind kind = Kind::syntax;
        std::int64_t offset = 0; // bytes of the document read when it failed

        bool operator==(const Error&) const = default;
    };

    BoundedJsonReader(Limits limits, Events& events);
    ~BoundedJsonReader();
    BoundedJsonReader(const BoundedJsonReader&) = delete;
    BoundedJsonReader& operator=(const BoundedJsonReader&) = delete;

    // The next piece of the document. After a failure every call fails the same way.
    std::expected<void, Error> feed(const char* data, std::int64_t size);
    // The document has ended: it must be one complete value.
    std::expected<void, Error> finish();

    // Delivers the next piece of the document; empty at the end; false when it cannot be read.
    using Source = std::function<bool(QByteArray& piece)>;
    // Feeds every piece of the source, then finishes.
    static std::expected<void, Error> read(const Source& source, Limits limits, Events& events);

private:
    enum class State : std::uint8_t;

    std::expected<void, Error> fail(Error::Kind kind);
    bool step(char c); // false: failed, m_error says why
    bool startValue(char c);
    bool afterValue();
    bool emitScalar(nlohmann::json&& value);
    bool finishString();
    bool finishNumber();
    bool appendToken(const char* data, std::size_t size);
    bool appendCodePoint(std::uint32_t codePoint);
    bool failWith(Error::Kind kind);

    Limits m_limits;
    Events& m_events;
    State m_state;
    std::vector<char> m_containers; // '{' or '[' for each open one
    std::string m_token;
    bool m_tokenIsKey = false;
    const char* m_literal = nullptr; // the rest of true, false or null to match
    std::uint32_t m_escape = 0;      // \u digits read so far, and their value
    int m_escapeDigits = 0;
    std::uint32_t m_highSurrogate = 0;
    int m_utf8Pending = 0;          // continuation bytes still due
    unsigned char m_utf8Low = 0x80; // bounds of the next continuation byte
    unsigned char m_utf8High = 0xBF;
    std::int64_t m_offset = 0;
    std::optional<Error> m_error;
};

} // namespace tulvo
