#include "codehighlight/CodeHighlighter.h"

#include "core/BackgroundExecutor.h"
#include "diagnostics/LaunchDiagnostics.h"

#include <QTextBoundaryFinder>

#include <exception>

namespace tulvo::CodeHighlighter {

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

// Calls `visit(start, end)` for each grapheme cluster until it returns false.
template <typename Visit> void forEachCharacter(QStringView text, Visit visit)
{
    if (text.isEmpty()) return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (!visit(start, end)) return;
        start = end;
    }
}

enum class RunClass { none, delimiter, word };

} // namespace

Palette Palette::forAppearance(bool isDark)
{
    Palette palette;
    auto set = [&](TokenClass tokenClass, QColor dark, QColor light) {
        palette.colors[std::size_t(tokenClass)] = isDark ? dark : light;
    };
    set(TokenClass::keyword, rgb(0.91, 0.20, 0.54), rgb(0.61, 0.14, 0.58));
    set(TokenClass::string, rgb(0.98, 0.39, 0.12), rgb(0.77, 0.10, 0.09));
    set(TokenClass::type, rgb(0.51, 0.51, 0.79), rgb(0.16, 0.40, 0.46));
    set(TokenClass::call, rgb(0.20, 0.56, 0.90), rgb(0.16, 0.40, 0.46));
    set(TokenClass::number, rgb(0.86, 0.44, 0.34), rgb(0.11, 0.00, 0.81));
    set(TokenClass::comment, rgb(0.42, 0.54, 0.58), rgb(0.36, 0.42, 0.47));
    set(TokenClass::property, rgb(0.13, 0.67, 0.62), rgb(0.25, 0.43, 0.45));
    set(TokenClass::dotAccess, rgb(0.57, 0.70, 0.00), rgb(0.25, 0.43, 0.45));
    set(TokenClass::preprocessor, rgb(0.71, 0.54, 0.00), rgb(0.39, 0.22, 0.13));
    set(TokenClass::plain, rgb(0.66, 0.74, 0.74), rgb(0.13, 0.13, 0.13));
    return palette;
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    forEachCharacter(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

bool hasMoreCharactersThan(QStringView text, qsizetype limit)
{
    // A character takes at least one code unit.
    if (text.size() <= limit) return false;
    qsizetype count = 0;
    forEachCharacter(text, [&](qsizetype, qsizetype) { return ++count <= limit; });
    return count > limit;
}

qsizetype longestSegmentRun(QStringView text)
{
    qsizetype current = 0;
    qsizetype longest = 0;
    RunClass runClass = RunClass::none;
    bool afterWhitespace = false;
    forEachCharacter(text, [&](qsizetype start, qsizetype) {
        qsizetype width = 1;
        const QChar first = text[start];
        char32_t scalar = first.unicode();
        if (first.isHighSurrogate() && start + 1 < text.size() && text[start + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(first, text[start + 1]);
            width = 2;
        }
        (void)width;
        if (QChar::isSpace(scalar)) {
            ++current;
            afterWhitespace = true;
            return true;
        }
        const bool isWord = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'_' ||
                            scalar == U'"' || scalar == U'#' || scalar == U'@' || scalar == U'$';
        const RunClass characterClass = isWord ? RunClass::word : RunClass::delimiter;
        if (runClass == RunClass::none || afterWhitespace || characterClass != runClass) {
            longest = std::max(longest, current);
            current = 1;
            runClass = characterClass;
            afterWhitespace = false;
        } else {
            ++current;
        }
        return true;
    });
    return std::max(longest, current);
}

std::optional<HighlightedText> highlight(const QString& text, bool isDark, const QFont& font)
{
    const qsizetype count = characterCount(text);
    if (count > maxHighlightCharacters) {
        LaunchDiagnostics::breadcrumb(QStringLiteral("highlight skipped (too long: %1 chars)").arg(count));
        return std::nullopt;
    }
    const qsizetype run = longestSegmentRun(text);
    if (run > maxSegmentRunLength) {
        LaunchDiagnostics::breadcrumb(QStringLiteral("highlight skipped (run %1)").arg(run));
        return std::nullopt;
    }
    LaunchDiagnostics::breadcrumb(
        QStringLiteral("highlighting code (%1 chars, longest run %2)").arg(count).arg(run));

    const Palette palette = Palette::forAppearance(isDark);
    HighlightedText result{text, font, {}};
    const std::vector<Token> tokens = tokenize(text);
    result.runs.reserve(tokens.size() * 2 + 1);
    qsizetype position = 0;
    auto add = [&](qsizetype start, qsizetype end, TokenClass tokenClass) {
        if (end > start) result.runs.push_back({start, end - start, tokenClass, palette.color(tokenClass)});
    };
    for (const Token& token : tokens) {
        add(position, token.start, TokenClass::plain);
        add(token.start, token.start + token.length, token.tokenClass);
        position = token.start + token.length;
    }
    add(position, text.size(), TokenClass::plain);

    LaunchDiagnostics::breadcrumb(QStringLiteral("highlighting code done"));
    return result;
}

QFont monospacedFont(double pointSize)
{
    // A family name and a style hint only: no font database query, so any thread may make it.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(pointSize > 0 ? pointSize : 13.0);
    font.setWeight(QFont::Normal);
    return font;
}

void highlighted(BackgroundExecutor& executor, QString text, bool isDark, double fontSize,
                 Completion completion)
{
    executor.post([text = std::move(text), isDark, fontSize, completion = std::move(completion)] {
        std::optional<HighlightedText> result;
        try {
            result = highlight(text, isDark, monospacedFont(fontSize));
        } catch (const std::exception& error) {
            // The text stays plain, and the caller still hears back exactly once.
            LaunchDiagnostics::breadcrumb(QStringLiteral("highlight failed: ") +
                                          LaunchDiagnostics::describe(error));
        }
        if (completion) completion(std::move(result));
    });
}

} // namespace tulvo::CodeHighlighter
