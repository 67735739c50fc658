#include "pintext/PinnedTextStickerMetrics.h"

#include "ui/PanelFont.h"

#include <QFontMetricsF>
#include <QStringView>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tulvo::PinnedTextStickerMetrics {

QFont font(double points, bool isCode)
{
    QFont made = panelFont(points);
    if (!isCode) return made;
    // The family alias and the hint pick the desktop's monospaced font; the size rules stay the
    // panel font's.
    made.setFamilies({QStringLiteral("monospace")});
    made.setStyleHint(QFont::Monospace);
    made.setFixedPitch(true);
    made.setWeight(QFont::Normal);
    return made;
}

double wrappedHeight(const QString& text, const QFont& font, double width, double limit)
{
    if (text.isEmpty()) return 0;
    const double lineWidth = std::max(1.0, width);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const double emptyLine = QFontMetricsF(font).lineSpacing();
    double height = 0;
    qsizetype start = 0;
    while (start <= text.size() && height <= limit) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != QChar::ParagraphSeparator &&
               text[end] != QChar::LineSeparator)
            ++end;
        const QStringView paragraph = QStringView(text).mid(start, end - start);
        if (paragraph.isEmpty() || (paragraph.size() == 1 && paragraph[0] == u'\r')) {
            height += emptyLine;
        } else {
            QTextLayout layout(paragraph.toString(), font);
            layout.setTextOption(option);
            layout.setCacheEnabled(false);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid() && height <= limit;
                 line = layout.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(lineWidth);
                height += line.height();
            }
            layout.endLayout();
        }
        // A line feed at the very end opens no further line to measure.
        if (end >= text.size() - 1) break;
        start = end + 1;
    }
    return height;
}

QRectF initialFrame(const QString& text, bool isCode, const QRectF& visibleFrame)
{
    const double visibleWidth = visibleFrame.width();
    const double width =
        isCode ? std::clamp(visibleWidth * kCodeWidthFraction, kCodeMinimumWidth, kCodeMaximumWidth)
               : std::clamp(visibleWidth * kProseWidthFraction, kProseMinimumWidth, kProseMaximumWidth);
    const double maximumHeight = std::min(kMaximumHeight, kMaximumHeightFraction * visibleFrame.height());
    const double measured = wrappedHeight(text, font(isCode ? kCodeFontSize : kProseFontSize, isCode),
                                          width - kTextRoom, maximumHeight);
    const double height = std::min(std::max(std::ceil(measured) + kTextRoom, kMinimumHeight), maximumHeight);
    const QPointF centre = visibleFrame.center();
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

} // namespace tulvo::PinnedTextStickerMetrics
