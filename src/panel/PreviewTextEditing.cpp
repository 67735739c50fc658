#include "panel/PreviewTextEditing.h"

#include <QStringList>

#include <algorithm>

namespace tulvo::PreviewTextEditing {

bool flattensFormatting(ClipKind kind)
{
    return kind == ClipKind::richText || kind == ClipKind::html;
}

QString trimOuterBlankLines(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto blank = [](const QString& line) {
        return std::ranges::all_of(line, [](QChar c) { return c.isSpace(); });
    };
    qsizetype first = 0;
    qsizetype last = lines.size();
    while (first < last && blank(lines[first]))
        ++first;
    while (last > first && blank(lines[last - 1]))
        --last;
    QString kept = lines.mid(first, last - first).join(QLatin1Char('\n'));
    // In CR LF text the carriage return before a dropped line feed belongs to that line end, not to
    // the last kept line.
    if (last < lines.size() && kept.endsWith(QLatin1Char('\r'))) kept.chop(1);
    return kept;
}

bool canSaveEdit(const QString& text, const QString& original)
{
    return !text.trimmed().isEmpty() && text != original;
}

} // namespace tulvo::PreviewTextEditing
