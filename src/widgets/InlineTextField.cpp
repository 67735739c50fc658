#include "widgets/InlineTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace tulvo::widgets {

InlineTextField::InlineTextField(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Window, Qt::transparent);
    setPalette(colours);
}

void InlineTextField::setEffects(double strokeWidth, const QColor& strokeColor, std::optional<Shadow> shadow)
{
    const bool shadowChanged = shadow != m_shadow;
    m_strokeWidth = std::max(strokeWidth, 0.0);
    m_strokeColor = strokeColor;
    m_shadow = shadow;
    if (shadowChanged) {
        if (m_shadow) {
            // One shadow cast by halo and glyphs together.
            auto* effect = new QGraphicsDropShadowEffect(this);
            effect->setColor(QColor::fromRgbF(0, 0, 0, 0.5f));
            effect->setOffset(m_shadow->offset);
            effect->setBlurRadius(m_shadow->blur);
            setGraphicsEffect(effect);
        } else {
            setGraphicsEffect(nullptr);
        }
    }
    viewport()->update();
}

void InlineTextField::setTextColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    colours.setColor(QPalette::PlaceholderText,
                     QColor(color.red(), color.green(), color.blue(), color.alpha() / 2));
    setPalette(colours);
}

QColor InlineTextField::textColor() const
{
    return palette().color(QPalette::Text);
}

bool InlineTextField::takesClickAt(QPointF point) const
{
    if (!hugWidth || width() <= *hugWidth) return true;
    if (centred) {
        const double inset = (width() - *hugWidth) / 2;
        return point.x() >= inset && point.x() <= *hugWidth + inset;
    }
    return point.x() >= 0 && point.x() <= *hugWidth;
}

void InlineTextField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (event->modifiers().testFlag(Qt::ShiftModifier)) {
            textCursor().insertText(QStringLiteral("\n"));
        } else if (onCommit) {
            onCommit();
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (onCancel) onCancel();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void InlineTextField::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // The window going to the background or a menu opening keeps the field; anything else in the
    // window taking the keyboard ends the editing.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (onCommit) onCommit();
}

void InlineTextField::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
    if (onEdited) onEdited();
}

void InlineTextField::mousePressEvent(QMouseEvent* event)
{
    if (!takesClickAt(event->position())) {
        // Left to the canvas under the field.
        event->ignore();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void InlineTextField::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!takesClickAt(event->position())) {
        event->ignore();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void InlineTextField::paintEvent(QPaintEvent* event)
{
    if (m_strokeWidth > 0) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        paintHalo(painter);
        painter.end();
    }
    // The glyphs fill over the inner half of the halo, which shows as a rim of half its width.
    QTextEdit::paintEvent(event);
}

void InlineTextField::setFixedLines(double lineHeight, double headroom)
{
    verticalInkHeadroom = headroom;
    const bool composing =
        textCursor().block().layout() && !textCursor().block().layout()->preeditAreaText().isEmpty();
    if (composing) return;
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    format.setTopMargin(headroom);
    format.setAlignment(document()->defaultTextOption().alignment());
    // A format change is no edit of the text.
    const QSignalBlocker quiet(this);
    // The first line's margin is not laid out above it: the document's own top margin holds its
    // headroom.
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    if (frame.topMargin() != headroom) {
        frame.setTopMargin(headroom);
        document()->rootFrame()->setFrameFormat(frame);
    }
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    QTextCursor typing = textCursor();
    typing.mergeBlockFormat(format);
}

double InlineTextField::firstBaseline() const
{
    // Asking for the document's size finishes laying it out: a changed margin moves every block.
    QAbstractTextDocumentLayout* layoutOfDocument = document()->documentLayout();
    layoutOfDocument->documentSize();
    const QTextBlock first = document()->begin();
    const double top = layoutOfDocument->blockBoundingRect(first).top();
    const QTextLayout* layout = first.layout();
    if (!layout || layout->lineCount() == 0) return top + QFontMetricsF(font()).ascent();
    const QTextLine line = layout->lineAt(0);
    return top + line.y() + line.ascent();
}

void InlineTextField::paintHalo(QPainter& painter) const
{
    QPainterPath glyphs;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft() - scroll;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            glyphs.addText(origin + QPointF(line.x(), line.y() + line.ascent()), font(), text);
        }
    }
    QPen pen(m_strokeColor, m_strokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(glyphs, pen);
}

} // namespace tulvo::widgets
