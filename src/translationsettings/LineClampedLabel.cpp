#include "translationsettings/LineClampedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

namespace tulvo {

namespace line_clamp_detail {

constexpr QChar kEllipsis = QChar(0x2026);
// Room kept free on the cut line, so that a measure a pixel off does not wrap the ellipsis away.
constexpr int kSlack = 2;

} // namespace line_clamp_detail

LineClampedLabel::LineClampedLabel(QString fullText, int maximumLines, QWidget* parent)
    : QLabel(fullText, parent), m_fullText(std::move(fullText)), m_maximumLines(maximumLines)
{
    setWordWrap(true);
}

QString LineClampedLabel::clamped(const QString& text, const QFont& font, int width, int maximumLines)
{
    using namespace line_clamp_detail;
    if (width <= 0 || maximumLines <= 0 || text.isEmpty()) return text;
    // The label breaks at line feeds as a paragraph does; the layout only at line separators. The
    // length stays the same, so positions in it are positions in the text.
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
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
    const QFontMetrics metrics(font);
    const int room = width - metrics.horizontalAdvance(kEllipsis) - kSlack;
    QString cut = metrics.elidedText(last, Qt::ElideRight, room);
    if (!cut.endsWith(kEllipsis)) cut += kEllipsis;
    return text.left(lastStart) + cut;
}

void LineClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) reclamp();
}

void LineClampedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) reclamp();
}

void LineClampedLabel::reclamp()
{
    const int width = contentsRect().width() - 2 * margin();
    const QString shown = clamped(m_fullText, font(), width, m_maximumLines);
    if (shown != text()) setText(shown);
}

} // namespace tulvo
