#pragma once

// Colours the text of a code clip by token class. One fixed grammar serves every language (there is
// no language detection): comments in the C, shell and SQL styles, quoted strings, numbers,
// preprocessing directives and attributes, keywords of the common languages, type names, called
// functions, properties (a name before a colon) and members after a dot. Everything else is plain.
//
// Texts of more than maxHighlightCharacters characters (grapheme clusters), or whose longest run
// (see longestSegmentRun) is longer than maxSegmentRunLength, are refused and stay plain. The
// highlighter keeps nothing between calls; highlighted() runs each call on the shared background
// executor and hands the result to its completion there.
//
// The grammar is one scanning loop over the text (no recursion, no backtracking pattern matcher), so
// its stack use does not grow with the text: an ordinary executor thread is deep enough.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {
class BackgroundExecutor;
}

namespace tulvo::CodeHighlighter {

inline constexpr qsizetype maxHighlightCharacters = 100'000;
inline constexpr qsizetype maxSegmentRunLength = 2'048;

enum class TokenClass : std::uint8_t {
    keyword,
    string,
    type,
    call,
    number,
    comment,
    property,
    dotAccess,
    preprocessor,
    plain,
};
inline constexpr std::size_t tokenClassCount = 10;

// A colour per token class, plain text included; every colour is opaque.
struct Palette {
    std::array<QColor, tokenClassCount> colors;
    QColor color(TokenClass tokenClass) const { return colors[std::size_t(tokenClass)]; }
    static Palette forAppearance(bool isDark);
};

// A classified stretch of the text (UTF-16 offsets). Text between tokens is plain.
struct Token {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenClass tokenClass = TokenClass::plain;
    bool operator==(const Token&) const = default;
};

// The grammar: the classified tokens of `text`, in order and not overlapping. Any thread.
std::vector<Token> tokenize(QStringView text);

// One stretch of the result in one colour (UTF-16 offsets).
struct ColoredRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenClass tokenClass = TokenClass::plain;
    QColor color;
    bool operator==(const ColoredRun&) const = default;
};

// The highlighted text: the same characters in the same order, every one of them in exactly one run
// (runs are in order and cover the whole text), all in one font.
struct HighlightedText {
    QString text;
    QFont font;
    std::vector<ColoredRun> runs;
};

// Characters (extended grapheme clusters) of the text.
qsizetype characterCount(QStringView text);
// Whether the text has more than `limit` characters; stops counting past the limit.
bool hasMoreCharactersThan(QStringView text, qsizetype limit);

// The longest run of the text: a stretch of non-white-space characters of one class (delimiters, or
// word characters: letters, digits, marks, '_', '"', '#', '@', '$') together with the white space
// that directly follows it; white space at the very start forms a run of its own. 0 for empty text.
qsizetype longestSegmentRun(QStringView text);

// The work of one call, on the calling thread: none when a limit refuses the text. Leaves a
// breadcrumb for the crash report before and after the tokenizer, and one that says why a text was
// refused.
std::optional<HighlightedText> highlight(const QString& text, bool isDark, const QFont& font);

// The monospaced font of the result at `pointSize`, regular weight. Any thread.
QFont monospacedFont(double pointSize);

using Completion = std::function<void(std::optional<HighlightedText>)>;

// Posts one item to `executor` that makes the font, runs highlight() and hands the result, none
// included, to `completion` on the executor's thread, exactly once. Calls share nothing; a caller
// that no longer wants a result drops it (bring it to the main thread with onMainThread(...), bound
// to the caller's lifetime). Callable from any thread.
void highlighted(BackgroundExecutor& executor, QString text, bool isDark, double fontSize,
                 Completion completion);

} // namespace tulvo::CodeHighlighter
