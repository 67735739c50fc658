#include "codehighlight/CodeHighlighter.h"

#include "core/ThreadPoolExecutor.h"
#include "diagnostics/LaunchDiagnosticsInternal.h"
#include "fakes/ManualExecutor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace tulvo {
namespace code_highlighter_test {

using CodeHighlighter::TokenClass;

const char* nameOf(TokenClass tokenClass)
{
    switch (tokenClass) {
    case TokenClass::keyword: return "keyword";
    case TokenClass::string: return "string";
    case TokenClass::type: return "type";
    case TokenClass::call: return "call";
    case TokenClass::number: return "number";
    case TokenClass::comment: return "comment";
    case TokenClass::property: return "property";
    case TokenClass::dotAccess: return "dotAccess";
    case TokenClass::preprocessor: return "preprocessor";
    case TokenClass::plain: return "plain";
    }
    return "?";
}

// The class of the text at the first occurrence of `piece` in `code`: the token that covers exactly
// that piece, "plain" when no token touches it, "split" when tokens cover only part of it or more.
std::string classAt(const QString& code, const QString& piece)
{
    const qsizetype start = code.indexOf(piece);
    if (start < 0) return "missing";
    const qsizetype end = start + piece.size();
    for (const CodeHighlighter::Token& token : CodeHighlighter::tokenize(code)) {
        const qsizetype tokenEnd = token.start + token.length;
        if (tokenEnd <= start || token.start >= end) continue;
        if (token.start == start && tokenEnd == end) return nameOf(token.tokenClass);
        return "split";
    }
    return "plain";
}

struct Expectation {
    const char* piece;
    const char* tokenClass;
};

struct Sample {
    const char* family;
    const char* code;
    std::vector<Expectation> expected;
};

TEST(CodeGrammar, ClassifiesTokensOfEachLanguageFamily)
{
    const std::vector<Sample> samples = {
        {"C and C++",
         "#include <vector>\n#define MAX(a, b) \\\n  ((a) > (b) ? (a) : (b))\n"
         "static int count = 0x1F; // counter\n"
         "/* block\n comment */ std::vector<Item> items;\n"
         "void run() { printf(\"%d\\n\", count); items.push_back(3.5e-2f); }",
         {{"#include <vector>", "preprocessor"},
          {"#define MAX(a, b) \\\n  ((a) > (b) ? (a) : (b))", "preprocessor"},
          {"static", "keyword"},
          {"int", "type"},
          {"count", "plain"},
          {"0x1F", "number"},
          {"// counter", "comment"},
          {"/* block\n comment */", "comment"},
          {"Item", "type"},
          {"void", "keyword"},
          {"run", "call"},
          {"printf", "call"},
          {"\"%d\\n\"", "string"},
          {"push_back", "call"},
          {"3.5e-2f", "number"}}},
        {"Python",
         "import os\n# a comment\n@cached\ndef load(path: str) -> None:\n"
         "    \"\"\"Reads it.\n    Twice.\"\"\"\n    self.size = len(path) + 42\n    return {'key': True}",
         {{"import", "keyword"},
          {"# a comment", "comment"},
          {"@cached", "preprocessor"},
          {"def", "keyword"},
          {"load", "call"},
          {"path", "property"},
          {"str", "type"},
          {"None", "keyword"},
          {"\"\"\"Reads it.\n    Twice.\"\"\"", "string"},
          {"self", "keyword"},
          {"size", "dotAccess"},
          {"len", "call"},
          {"42", "number"},
          {"'key'", "property"},
          {"True", "keyword"}}},
        {"JavaScript and TypeScript",
         "const total = items.reduce((sum, x) => sum + x.price, 0);\n"
         "let label = `Total: ${total}`;\nconsole.log(label?.length);\n"
         "const point = { x: 1, y: 2 };\nclass Cart extends Base {}",
         {{"const", "keyword"},
          {"reduce", "call"},
          {"price", "dotAccess"},
          {"`Total: ${total}`", "string"},
          {"log", "call"},
          {"length", "dotAccess"},
          {"x: 1", "split"},
          {"Cart", "type"},
          {"extends", "keyword"},
          {"Base", "type"}}},
        {"Swift",
         "struct Clip: Codable {\n    let id: Int64\n    var title: String?\n}\n"
         "@MainActor func show(_ clip: Clip) async throws {\n    guard !clip.title.isEmpty else { return "
         "}\n}",
         {{"struct", "keyword"},
          {"Clip", "type"},
          {"Codable", "type"},
          {"id", "property"},
          {"Int64", "type"},
          {"@MainActor", "preprocessor"},
          {"func", "keyword"},
          {"show", "call"},
          {"async", "keyword"},
          {"throws", "keyword"},
          {"guard", "keyword"},
          {"isEmpty", "dotAccess"}}},
        {"Rust",
         "fn main() {\n    let mut v: Vec<u8> = Vec::new();\n    v.push(1_000u32 as u8);\n"
         "    println!(\"{}\", v.len());\n}\nimpl<'a> Reader<'a> { fn get(&'a self, c: char) { 'x' } }",
         {{"fn", "keyword"},
          {"main", "call"},
          {"mut", "keyword"},
          {"u8", "type"},
          {"new", "keyword"},
          {"push", "call"},
          {"1_000u32", "number"},
          {"\"{}\"", "string"},
          {"len", "call"},
          {"impl", "keyword"},
          {"Reader", "type"},
          {"'x'", "string"}}},
        {"Shell",
         "#!/usr/bash\nfor f in *.txt; do\n  echo \"$f\" # print it\ndone\nexport PATH=/usr/bin",
         {{"#!/usr/bash", "comment"},
          {"for", "keyword"},
          {"in", "keyword"},
          {"do", "keyword"},
          {"echo", "keyword"},
          {"\"$f\"", "string"},
          {"# print it", "comment"},
          {"done", "keyword"},
          {"PATH", "plain"}}},
        {"SQL",
         "SELECT name, COUNT(*) FROM clips -- every clip\nWHERE kind = 'text' AND size > 10\nORDER BY name;",
         {{"SELECT", "keyword"},
          {"COUNT", "call"},
          {"FROM", "keyword"},
          {"-- every clip", "comment"},
          {"WHERE", "keyword"},
          {"'text'", "string"},
          {"10", "number"},
          {"ORDER", "keyword"}}},
        {"JSON",
         "{\n  \"name\": \"Tulvo\",\n  \"size\": -12.5,\n  \"tags\": [\"a\", \"b\"],\n  \"ok\": null\n}",
         {{"\"name\"", "property"},
          {"\"Tulvo\"", "string"},
          {"12.5", "number"},
          {"\"tags\"", "property"},
          {"\"a\"", "string"},
          {"null", "keyword"}}},
        {"CSS and HTML",
         "<!-- header -->\n.title { color: #1e90ff; margin: 0 4px; }",
         {{"<!-- header -->", "comment"},
          {"color", "property"},
          {"#1e90ff", "number"},
          {"margin", "property"},
          {"4px", "number"}}},
    };
    for (const Sample& sample : samples) {
        const QString code = QString::fromUtf8(sample.code);
        for (const Expectation& expectation : sample.expected)
            EXPECT_EQ(classAt(code, QString::fromUtf8(expectation.piece)), expectation.tokenClass)
                << sample.family << ": " << expectation.piece;
    }
}

TEST(CodeGrammar, TokensAreOrderedAndInsideTheText)
{
    // Unterminated constructs run to the end of their line or of the text, never beyond it.
    for (const char* code : {"\"open string\nnext", "/* open comment", "x = 'a", "`open\ntemplate",
                             "#define X \\", "0x", "@", "a.", "\"\"\"never closed", "😀 café() naïve.x"}) {
        const QString text = QString::fromUtf8(code);
        qsizetype position = 0;
        for (const CodeHighlighter::Token& token : CodeHighlighter::tokenize(text)) {
            EXPECT_GE(token.start, position) << code;
            EXPECT_GT(token.length, 0) << code;
            position = token.start + token.length;
        }
        EXPECT_LE(position, text.size()) << code;
    }
    EXPECT_EQ(classAt(QStringLiteral("\"open string\nnext"), QStringLiteral("\"open string")), "string");
    EXPECT_EQ(classAt(QStringLiteral("café() naïve.x"), QStringLiteral("café")), "call");
    EXPECT_EQ(classAt(QStringLiteral("it's plain"), QStringLiteral("'")), "plain");
}

TEST(CodeHighlighterRuns, LongestRunFollowsTheRunRules)
{
    struct Case {
        QString text;
        qsizetype run;
    };
    const std::vector<Case> cases = {
        {QString(), 0},
        {QStringLiteral("abc(def)"), 3},
        {QStringLiteral("a  b"), 3},
        {QStringLiteral("(((("), 4},
        {QStringLiteral("@abcd_1"), 7},
        {QStringLiteral("   x"), 3},
        {QStringLiteral("a\u0301a\u0301a\u0301"), 3},
        {QStringLiteral("\"#$@x"), 5},
        {QStringLiteral("ab\n\n\ncd"), 5},
        {QString(3000, u' '), 3000},
        {QString(3000, u'x'), 3000},
        {QStringLiteral("x = ") + QString(10, u'9') + QStringLiteral(";"), 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeHighlighter::longestSegmentRun(c.text), c.run) << c.text.left(40).toStdString();
}

class CodeHighlighterLimits : public ::testing::Test {
protected:
    static std::optional<CodeHighlighter::HighlightedText> highlight(const QString& text, bool isDark = false)
    {
        return CodeHighlighter::highlight(text, isDark, CodeHighlighter::monospacedFont(13));
    }
    static std::string breadcrumb() { return launch_detail::g_breadcrumb; }
    // `count` characters in runs of two ("a " or "é ").
    static QString shortRuns(qsizetype count, const QString& letter = QStringLiteral("a"))
    {
        QString text;
        for (qsizetype i = 0; i < count; ++i)
            text += i % 2 == 0 ? letter : QStringLiteral(" ");
        return text;
    }
};

TEST_F(CodeHighlighterLimits, CharacterLimitCountsGraphemeClusters)
{
    EXPECT_TRUE(highlight(shortRuns(100'000)).has_value());
    EXPECT_FALSE(highlight(shortRuns(100'001)).has_value());
    EXPECT_EQ(breadcrumb(), "highlight skipped (too long: 100001 chars)");

    // A letter with a combining accent is one character: 200,000 code units are 100,000 characters.
    const QString accented = shortRuns(100'000, QStringLiteral("e\u0301"));
    ASSERT_EQ(accented.size(), 150'000);
    EXPECT_EQ(CodeHighlighter::characterCount(accented), 100'000);
    EXPECT_FALSE(CodeHighlighter::hasMoreCharactersThan(accented, 100'000));
    EXPECT_TRUE(CodeHighlighter::hasMoreCharactersThan(accented + QStringLiteral("x"), 100'000));
    EXPECT_TRUE(highlight(accented).has_value());
    EXPECT_FALSE(highlight(accented + QStringLiteral("e\u0301")).has_value());
    EXPECT_EQ(breadcrumb(), "highlight skipped (too long: 100001 chars)");
}

TEST_F(CodeHighlighterLimits, RunLimitRefusesLongRunsOfOneClass)
{
    EXPECT_TRUE(highlight(QStringLiteral("x ") + QString(2048, u'a')).has_value());
    EXPECT_FALSE(highlight(QStringLiteral("x ") + QString(2049, u'a')).has_value());
    EXPECT_EQ(breadcrumb(), "highlight skipped (run 2049)");
    EXPECT_FALSE(highlight(QString(3000, u' ')).has_value());
    EXPECT_EQ(breadcrumb(), "highlight skipped (run 3000)");
    EXPECT_FALSE(highlight(QStringLiteral("blob = ") + QString(3000, u'Q')).has_value());
    EXPECT_FALSE(highlight(QString(3000, u'=')).has_value());
}

TEST_F(CodeHighlighterLimits, EmptyTextGivesAnEmptyResult)
{
    const auto result = highlight(QString());
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.isEmpty());
    EXPECT_TRUE(result->runs.empty());
}

TEST(CodeHighlighterColours, RunsCoverTheTextInThePaletteOfTheAppearance)
{
    const QString code = QStringLiteral("let v = Vec::new(); draw(v.len, \"s\", 2) // done");
    for (const bool isDark : {false, true}) {
        const auto result = CodeHighlighter::highlight(code, isDark, CodeHighlighter::monospacedFont(11));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text, code);
        EXPECT_DOUBLE_EQ(result->font.pointSizeF(), 11);
        const CodeHighlighter::Palette palette = CodeHighlighter::Palette::forAppearance(isDark);
        qsizetype position = 0;
        for (const CodeHighlighter::ColoredRun& run : result->runs) {
            EXPECT_EQ(run.start, position);
            EXPECT_GT(run.length, 0);
            EXPECT_EQ(run.color, palette.color(run.tokenClass));
            EXPECT_EQ(run.color.alphaF(), 1.0f);
            position += run.length;
        }
        EXPECT_EQ(position, code.size());
        auto colorOf = [&](const QString& piece) {
            const qsizetype start = code.indexOf(piece);
            for (const CodeHighlighter::ColoredRun& run : result->runs)
                if (run.start <= start && start < run.start + run.length) return run.color;
            return QColor();
        };
        // Light mode gives calls and types one colour, properties and members another; dark tells all apart.
        EXPECT_EQ(colorOf(QStringLiteral("draw")) == colorOf(QStringLiteral("Vec")), !isDark);
        EXPECT_NE(colorOf(QStringLiteral("let")), colorOf(QStringLiteral("Vec")));
        EXPECT_EQ(colorOf(QStringLiteral("// done")), palette.color(TokenClass::comment));
        EXPECT_EQ(colorOf(QStringLiteral("=")), palette.color(TokenClass::plain));
    }
    const auto dark = CodeHighlighter::Palette::forAppearance(true);
    for (std::size_t a = 0; a < CodeHighlighter::tokenClassCount; ++a)
        for (std::size_t b = a + 1; b < CodeHighlighter::tokenClassCount; ++b)
            EXPECT_NE(dark.colors[a], dark.colors[b]);
    const auto light = CodeHighlighter::Palette::forAppearance(false);
    EXPECT_EQ(light.color(TokenClass::property), light.color(TokenClass::dotAccess));
    EXPECT_EQ(light.color(TokenClass::plain), QColor::fromRgbF(0.13f, 0.13f, 0.13f));
}

struct ExecutorReport {
    std::optional<CodeHighlighter::HighlightedText> result;
    bool onCallingThread = true;
    int answers = 0;
};

// The work goes to the executor it is given and answers there, once.
ExecutorReport highlightOnTheExecutor(const QString& text)
{
    ManualExecutor executor;
    ExecutorReport report;
    const std::thread::id caller = std::this_thread::get_id();
    CodeHighlighter::highlighted(executor, text, true, 13,
                                 [&](std::optional<CodeHighlighter::HighlightedText> result) {
                                     report.result = std::move(result);
                                     report.onCallingThread = std::this_thread::get_id() == caller;
                                     ++report.answers;
                                 });
    // Nothing ran on the calling stack.
    EXPECT_EQ(report.answers, 0);
    EXPECT_EQ(executor.pending(), 1u);
    std::thread worker([&] { executor.runAll(); });
    worker.join();
    return report;
}

TEST(CodeHighlighterExecutor, EachCallIsOneItemOnTheExecutorThatAnswersOnce)
{
    const ExecutorReport highlighted = highlightOnTheExecutor(QStringLiteral("int main() { return 0; }"));
    EXPECT_EQ(highlighted.answers, 1);
    ASSERT_TRUE(highlighted.result.has_value());
    EXPECT_FALSE(highlighted.onCallingThread);
    EXPECT_EQ(highlighted.result->runs.front().color,
              CodeHighlighter::Palette::forAppearance(true).color(TokenClass::type));
    EXPECT_DOUBLE_EQ(highlighted.result->font.pointSizeF(), 13);

    // A refused text still answers, with nothing.
    const ExecutorReport refused = highlightOnTheExecutor(QString(3000, u' '));
    EXPECT_EQ(refused.answers, 1);
    EXPECT_FALSE(refused.result.has_value());
}

// The scanner is a loop, not a recursion: a text of the largest accepted size, made of the most
// deeply "nested" constructs the grammar knows, scans on an ordinary executor thread.
TEST(CodeHighlighterExecutor, TheLargestAcceptedNestedTextScansOnAnOrdinaryThread)
{
    QString text;
    while (text.size() + 8 <= CodeHighlighter::maxHighlightCharacters)
        text += QStringLiteral("f(\"(/*x");
    ThreadPoolExecutor executor(1, "highlight-test");
    std::promise<std::optional<CodeHighlighter::HighlightedText>> answered;
    auto future = answered.get_future();
    CodeHighlighter::highlighted(executor, text, false, 13,
                                 [&](std::optional<CodeHighlighter::HighlightedText> result) {
                                     answered.set_value(std::move(result));
                                 });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto result = future.get();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, text);
}

} // namespace code_highlighter_test
} // namespace tulvo
