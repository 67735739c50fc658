// Cutting a body that arrives in pieces into lines, wherever the pieces are cut.

#include "network/HttpLineSplitter.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace http_line_splitter_test {

std::vector<QByteArray> split(const std::vector<QByteArray>& pieces)
{
    std::vector<QByteArray> lines;
    const HttpLineHandler collect = [&](QByteArrayView line) { lines.emplace_back(line.toByteArray()); };
    HttpLineSplitter splitter;
    for (const QByteArray& piece : pieces)
        splitter.feed(piece, collect);
    splitter.finish(collect);
    return lines;
}

struct Case {
    const char* name;
    std::vector<QByteArray> pieces;
    std::vector<QByteArray> lines;
};

TEST(HttpLineSplitterTest, CutsAtEveryKindOfLineEndWhereverThePiecesAreCut)
{
    const std::vector<Case> cases = {
        {"line feeds", {"a\nb\n"}, {"a", "b"}},
        {"carriage returns", {"a\rb\r"}, {"a", "b"}},
        {"both", {"a\r\nb\r\n"}, {"a", "b"}},
        {"empty lines are lines", {"a\n\n\r\n\rb\n"}, {"a", "", "", "", "b"}},
        {"a pair cut between pieces is one end", {"a\r", "\nb\n"}, {"a", "b"}},
        {"a lone return then a new line", {"a\r", "b\n"}, {"a", "b"}},
        {"a line across three pieces", {"da", "ta: x", "yz\n"}, {"data: xyz"}},
        {"a last line without its end", {"a\nb"}, {"a", "b"}},
        {"empty pieces change nothing", {"", "a", "", "\n"}, {"a"}},
        {"nothing", {}, {}},
        {"bytes of one character cut apart", {"\xc3", "\xa9\n"}, {"\xc3\xa9"}},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(split(testCase.pieces), testCase.lines) << testCase.name;
}

} // namespace http_line_splitter_test

} // namespace tulvo
