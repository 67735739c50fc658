#include "previews/TextSearchMarks.h"
#include "core/SearchQuery.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tulvo::TextSearchMarks {

QColor matchBackground(bool isDark)
{
    // The system yellow of each appearance.
    QColor yellow = isDark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    yellow.setAlphaF(isDark ? 0.38f : 0.5f);
    return yellow;
}

Marks matchMarks(QTextDocument* document, const QString& needle, QStringView text, bool isDark)
{
    Marks marks;
    const qsizetype length = document->characterCount() - 1;
    QTextCharFormat format;
    format.setBackground(matchBackground(isDark));
    for (const text::TextRange& range : SearchHighlight::ranges(needle, text)) {
        if (range.end > length) continue;
        QTextCursor cursor(document);
        cursor.setPosition(int(range.start));
        cursor.setPosition(int(range.end), QTextCursor::KeepAnchor);
        marks.selections.append({cursor, format});
        if (!marks.firstMatch) marks.firstMatch = range.start;
    }
    return marks;
}

QString scrollKey(std::optional<std::int64_t> token, const QString& needle)
{
    return (token ? QString::number(*token) : QString()) + QChar(0x0001) + needle;
}

QString normalizedLineBreaks(QStringView text, bool previousEndedInCarriageReturn)
{
    if (previousEndedInCarriageReturn && text.startsWith(u'\n')) text = text.sliced(1);
    if (!text.contains(u'\r')) return text.toString();
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c != u'\r') {
            result += c;
            continue;
        }
        result += u'\n';
        if (index + 1 < text.size() && text[index + 1] == u'\n') ++index;
    }
    return result;
}

} // namespace tulvo::TextSearchMarks
