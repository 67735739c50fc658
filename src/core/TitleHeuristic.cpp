#include "TitleHeuristic.h"

#include "TextRules.h"

#include <optional>
#include <vector>

namespace tulvo::TitleHeuristic {

namespace {

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
// A CR LF pair yields an empty piece between its halves, which is dropped like any blank line.
bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString normalizedLine(QStringView piece)
{
    QString collapsed;
    collapsed.reserve(piece.size());
    bool inRun = false;
    for (QChar c : piece) {
        if (c == u' ' || c == u'\t') {
            if (!inRun) collapsed += u' ';
            inRun = true;
        } else {
            collapsed += c;
            inRun = false;
        }
    }
    return text::trimmedWhitespace(collapsed);
}

// Produces the normalised non-empty lines one at a time, so a long text is only read as far as a
// title needs.
class Lines {
public:
    explicit Lines(QStringView text) : m_text(text) {}

    std::optional<QString> next()
    {
        while (m_pos < m_text.size()) {
            qsizetype end = m_pos;
            while (end < m_text.size() && !isLineBreak(m_text[end].unicode()))
                ++end;
            const QStringView piece = m_text.sliced(m_pos, end - m_pos);
            m_pos = end + 1;
            if (piece.isEmpty()) continue;
            QString line = normalizedLine(piece);
            if (!line.isEmpty()) return line;
        }
        return std::nullopt;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// UTF-16 units of joined text first examined for a title; doubled while too few characters fit.
constexpr qsizetype kInitialJoinBudget = 2048;

} // namespace

QString title(QStringView plainText)
{
    Lines lines(plainText);
    std::optional<QString> first = lines.next();
    if (!first) return {};
    std::optional<QString> second = lines.next();
    if (!second) return *first;

    // Only the first characters of the joined lines are kept, so join no more than a budget of
    // units. A cut at the budget can only change the last character found, so once more than the
    // wanted count of characters lie inside the budget the leading ones are final.
    std::vector<QString> taken{std::move(*first), std::move(*second)};
    bool exhausted = false;
    for (qsizetype budget = kInitialJoinBudget;; budget *= 2) {
        QString joined;
        bool cut = false;
        for (size_t i = 0;; ++i) {
            if (i == taken.size()) {
                if (exhausted) break;
                std::optional<QString> line = lines.next();
                if (!line) {
                    exhausted = true;
                    break;
                }
                taken.push_back(std::move(*line));
            }
            if (i > 0) joined += lineBreakSymbol;
            joined += taken[i];
            if (joined.size() >= budget) {
                cut = joined.size() > budget || i + 1 < taken.size() || !exhausted;
                joined.truncate(budget);
                break;
            }
        }
        if (!cut || text::graphemeCount(joined) > maxJoinedTitleCharacters) {
            return text::firstGraphemes(joined, maxJoinedTitleCharacters);
        }
    }
}

QString name(QStringView plainText)
{
    return Lines(plainText).next().value_or(QString());
}

} // namespace tulvo::TitleHeuristic
