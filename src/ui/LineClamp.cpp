#include "ui/LineClamp.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace tulvo::LineClamp {

namespace {

// Room kept free on the cut line, so that a measure a pixel off does not wrap the ellipsis away.
constexpr double kSlack = 2;

} // namespace

QString clamped(const QString& text, const QFont& font, double width, int maximumLines, Wrap wrap)
{
    if (width <= 0 || maximumLines <= 0 || text.isEmpty()) return text;
    // A label breaks at line feeds as a paragraph does; the layout only at line separators. The
    // length stays the same, so positions in it are positions in the text.
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(wrap == Wrap::atWords ? QTextOption::WordWrap
                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    int lastLength = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (lines == maximumLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lastStart = line.textStart();
        lastLength = line.textLength();
        ++lines;
    }
    layout.endLayout();
    if (!more) return text;

    QString last = text.mid(lastStart, lastLength);
    while (!last.isEmpty() && last.back().isSpace())
        last.chop(1);
    const QFontMetricsF metrics(font);
    const double room = width - metrics.horizontalAdvance(kEllipsis) - kSlack;
    QString cut = metrics.elidedText(last, Qt::ElideRight, room);
    if (!cut.endsWith(kEllipsis)) cut += kEllipsis;
    return text.left(lastStart) + cut;
}

} // namespace tulvo::LineClamp
