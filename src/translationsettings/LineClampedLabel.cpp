#include "translationsettings/LineClampedLabel.h"

#include "ui/LineClamp.h"

#include <QEvent>
#include <QResizeEvent>

namespace tulvo {

LineClampedLabel::LineClampedLabel(QString fullText, int maximumLines, QWidget* parent)
    : QLabel(fullText, parent), m_fullText(std::move(fullText)), m_maximumLines(maximumLines)
{
    setWordWrap(true);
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
    const QString shown =
        LineClamp::clamped(m_fullText, font(), width, m_maximumLines, LineClamp::Wrap::atWords);
    if (shown != text()) setText(shown);
}

} // namespace tulvo
