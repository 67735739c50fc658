#include "portability/BoundedJsonReader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo {
namespace bounded_json_reader_test {

using json = nlohmann::json;
using Kind = BoundedJsonReader::Error::Kind;

constexpr BoundedJsonReader::Limits kRoomy{1 << 20, 1 << 20, 64};

// Rebuilds the document from the events, to compare with nlohmann's parse of the same bytes.
class Rebuild final : public BoundedJsonReader::Events {
public:
    json root;

    bool beginObject() override { return open(json::object()); }
    bool beginArray() override { return open(json::array()); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }
    bool key(std::string&& key) override
    {
        m_key = std::move(key);
        return true;
    }
    bool scalar(json&& value) override
    {
        place(std::move(value));
        return true;
    }

private:
    json* place(json value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        return &(top[m_key] = std::move(value));
    }
    bool open(json container)
    {
        m_stack.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    std::vector<json*> m_stack;
    std::string m_key;
};

// Reads the document in pieces of `pieceSize` bytes.
std::expected<json, BoundedJsonReader::Error> readInPieces(const std::string& document, std::size_t pieceSize,
                                                           BoundedJsonReader::Limits limits = kRoomy)
{
    Rebuild events;
    std::size_t offset = 0;
    auto read = BoundedJsonReader::read(
        [&](QByteArray& piece) {
            piece = QByteArray::fromStdString(document.substr(offset, pieceSize));
            offset += std::size_t(piece.size());
            return true;
        },
        limits, events);
    if (!read) return std::unexpected(read.error());
    return events.root;
}

// The reader accepts what nlohmann's parser accepts, with the same values and number types, and
// refuses the rest, whatever the pieces the bytes arrive in.
TEST(BoundedJsonReader, ReadsAndRefusesAsTheJsonLibraryDoes)
{
    const std::vector<std::string> documents = {
        R"({"a":[1,-2,3.5,-0,0.25e2,1E-3,true,false,null],"b":{"c":""},"d":[]})",
        "  \n\t{ \"spaced\" : [ 1 , 2 ] }\r\n ",
        "42",
        "-17",
        "1.5",
        R"("top")",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "1e308",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "caf\u00c3\u00a9"])",
        "[\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"]",
        R"({"dup":1,"dup":2})",
        // Refused.
        "",
        "   ",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({1:2})",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[+1]",
        "1e400",
        "[tru]",
        "[nul]",
        "[True]",
        R"(["\x"])",
        R"(["\u12"])",
        R"(["\ud800"])",
        R"(["\udc00"])",
        R"(["\ud800\u0041"])",
        R"(["\ud800 \udc00"])",
        R"(["\ud800\ \udc00"])",
        "[\"tab\there\"]",
        "[\"\xc0\xaf\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xe4\xb8\"]",
        "[\"\x80\"]",
        "{} {}",
        "[1] x",
        "[[]",
        R"(["open)",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        const json expected = json::parse(document, nullptr, false);
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), document.size() + 1}) {
            const auto read = readInPieces(document, pieceSize);
            ASSERT_EQ(read.has_value(), !expected.is_discarded()) << "pieces of " << pieceSize;
            if (!read) {
                EXPECT_EQ(read.error().kind, Kind::syntax);
                continue;
            }
            EXPECT_EQ(*read, expected);
            if (expected.is_number()) {
                EXPECT_EQ(read->type(), expected.type());
            }
        }
    }
}

// A source that hands out `head`, then `pattern` `repeat` times, made as it is read, and counts
// what was taken from it.
struct LazySource {
    std::string head;
    std::string pattern;
    std::int64_t repeat = 0;
    std::int64_t handedOut = 0;

    static constexpr std::int64_t kPiece = 65536;

    BoundedJsonReader::Source source()
    {
        return [this](QByteArray& piece) {
            const std::int64_t size = std::int64_t(head.size()) + std::int64_t(pattern.size()) * repeat;
            const std::int64_t take = std::min(kPiece, size - handedOut);
            if (cycle.empty()) {
                while (cycle.size() < std::size_t(kPiece) + pattern.size())
                    cycle += pattern;
            }
            piece.clear();
            piece.reserve(qsizetype(take));
            std::int64_t at = handedOut;
            while (piece.size() < take) {
                const std::int64_t room = take - piece.size();
                if (at < std::int64_t(head.size())) {
                    const std::int64_t n = std::min<std::int64_t>(room, std::int64_t(head.size()) - at);
                    piece.append(head.data() + at, qsizetype(n));
                    at += n;
                } else {
                    const std::size_t phase = std::size_t(at - std::int64_t(head.size())) % pattern.size();
                    piece.append(cycle.data() + phase, qsizetype(room));
                    at += room;
                }
            }
            handedOut += take;
            return true;
        };
    }

    std::string cycle = {}; // the pattern repeated over more than a piece, made on first use
};

// Each limit stops the reading where it is crossed: no more than the limit and one piece is read.
TEST(BoundedJsonReader, LimitsAreCheckedAsTheBytesArrive)
{
    constexpr std::int64_t kEndless = std::int64_t{1} << 40; // never made: the reading stops long before
    constexpr BoundedJsonReader::Limits kLimits{1 << 20, 256 << 10, 16};
    struct Case {
        const char* name;
        LazySource document;
        Kind expected;
        std::int64_t mostRead;
    };
    std::vector<Case> cases = {
        {"whitespace", {"", " ", kEndless}, Kind::documentTooLarge, kLimits.maxDocumentBytes},
        {"many small values", {"[", "0,", kEndless}, Kind::documentTooLarge, kLimits.maxDocumentBytes},
        {"a string", {R"({"kind":")", "a", kEndless}, Kind::tokenTooLarge, kLimits.maxTokenBytes},
        {"a string of escapes",
         {R"([")", R"(\u00e9)", kEndless},
         Kind::tokenTooLarge,
         3 * kLimits.maxTokenBytes},
        {"a key", {R"({")", "k", kEndless}, Kind::tokenTooLarge, kLimits.maxTokenBytes},
        {"a number", {"[", "7", kEndless}, Kind::tokenTooLarge, kLimits.maxTokenBytes},
        {"nesting", {R"({"items":)", "[", kEndless}, Kind::tooDeep, 0},
        {"nesting in objects", {"", R"({"a":)", kEndless}, Kind::tooDeep, 0},
    };
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        Rebuild events;
        const auto read = BoundedJsonReader::read(test.document.source(), kLimits, events);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, test.expected);
        EXPECT_LE(test.document.handedOut, test.mostRead + LazySource::kPiece);
    }
}

// A limit met exactly is within it; a handler that says stop ends the reading.
TEST(BoundedJsonReader, ALimitMetExactlyIsAllowedAndAHandlerCanStop)
{
    const std::string string = "\"" + std::string(100, 's') + "\"";
    EXPECT_TRUE(readInPieces(string, 7, {std::int64_t(string.size()), 100, 1}).has_value());
    EXPECT_EQ(readInPieces(string, 7, {std::int64_t(string.size()), 99, 1}).error().kind,
              Kind::tokenTooLarge);
    EXPECT_EQ(readInPieces(string, 7, {std::int64_t(string.size()) - 1, 100, 1}).error().kind,
              Kind::documentTooLarge);
    EXPECT_TRUE(readInPieces("[[[]]]", 1, {100, 10, 3}).has_value());
    EXPECT_EQ(readInPieces("[[[[]]]]", 1, {100, 10, 3}).error().kind, Kind::tooDeep);

    class StopAtSecond final : public BoundedJsonReader::Events {
    public:
        int scalars = 0;
        bool beginObject() override { return true; }
        bool endObject() override { return true; }
        bool beginArray() override { return true; }
        bool endArray() override { return true; }
        bool key(std::string&&) override { return true; }
        bool scalar(json&&) override { return ++scalars < 2; }
    } stopping;
    BoundedJsonReader reader(kRoomy, stopping);
    const std::string document = "[1,2,3]";
    const auto fed = reader.feed(document.data(), std::int64_t(document.size()));
    ASSERT_FALSE(fed.has_value());
    EXPECT_EQ(fed.error().kind, Kind::stopped);
    EXPECT_EQ(stopping.scalars, 2);
    EXPECT_EQ(reader.finish().error().kind, Kind::stopped) << "a failed reader stays failed";
}

} // namespace bounded_json_reader_test
} // namespace tulvo
