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

namespace {

// A long paragraph is laid out from its start first: its first lines break as the whole paragraph's
// do, and the height limit is usually passed within them, so a huge paragraph is not shaped whole.
constexpr qsizetype kParagraphPrefix = 8192;

// The height of one paragraph's lines, stopping once `height` passes `limit`; whether it stopped.
bool addParagraphHeight(const QString& paragraph, const QFont& font, double lineWidth, double limit,
                        double& height)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        height += line.height();
        if (height > limit) break;
    }
    layout.endLayout();
    return height > limit;
}

} // namespace

double wrappedHeight(const QString& text, const QFont& font, double width, double limit)
{
    if (text.isEmpty()) return 0;
    const double lineWidth = std::max(1.0, width);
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
            double withPrefix = height;
            const bool passed = paragraph.size() > kParagraphPrefix &&
                                addParagraphHeight(paragraph.first(kParagraphPrefix).toString(), font,
                                                   lineWidth, limit, withPrefix);
            if (passed)
                height = withPrefix;
            else
                addParagraphHeight(paragraph.toString(), font, lineWidth, limit, height);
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
