#include "pintext/PinnedTextContentView.h"

#include "pinchrome/PinnedImageResizeCursors.h"
#include "pintext/PinnedTextResizeStrips.h"
#include "pintext/PinnedTextStickerMetrics.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QWheelEvent>

#include <cmath>

namespace tulvo {

namespace {

// Zooms and sizes closer than this are the same.
constexpr double kSameValue = 0.0001;

bool isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

} // namespace

PinnedTextContentView::PinnedTextContentView(QWidget* parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    verticalScrollBar()->setMouseTracking(true);
    verticalScrollBar()->installEventFilter(this);
    document()->setDocumentMargin(0);
    applyInsets();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_replacing && onTextEdited) onTextEdited(toPlainText());
    });
    setMode(PinnedTextViewMode::readOnly);
}

PinnedTextContentView::~PinnedTextContentView() = default;

void PinnedTextContentView::setMode(PinnedTextViewMode mode)
{
    m_mode = mode;
    const bool editing = PinnedTextViewModes::isEditable(mode);
    if (isReadOnly() == editing) setReadOnly(!editing);
    // Read-only text takes neither the keyboard nor the mouse: the pin's window handles both.
    const Qt::TextInteractionFlags flags = editing ? Qt::TextEditorInteraction : Qt::NoTextInteraction;
    if (textInteractionFlags() != flags) setTextInteractionFlags(flags);
    setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    if (!m_resizeStart && !m_dragStartScreen)
        viewport()->setCursor(editing ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void PinnedTextContentView::setContentHiddenForTransparentReveal(bool hidden)
{
    if (hidden == m_contentHidden) return;
    m_contentHidden = hidden;
    // The scroll bar goes with the text; the view still takes the pointer.
    setVerticalScrollBarPolicy(hidden ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    viewport()->update();
}

void PinnedTextContentView::setTextFont(double points, bool isCode)
{
    if (std::abs(points - m_points) <= kSameValue && isCode == m_isCode) return;
    m_points = points;
    m_isCode = isCode;
    applyZoomedFont();
}

void PinnedTextContentView::setZoomScale(double scale)
{
    if (std::abs(scale - m_zoomScale) <= kSameValue) return;
    m_zoomScale = scale;
    applyZoomedFont();
    applyInsets();
}

void PinnedTextContentView::applyZoomedFont()
{
    if (m_points <= 0) return;
    setFont(PinnedTextStickerMetrics::font(m_points * m_zoomScale, m_isCode));
}

void PinnedTextContentView::applyInsets()
{
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const double horizontal = kHorizontalInset * m_zoomScale;
    const double vertical = kVerticalInset * m_zoomScale;
    if (format.leftMargin() == horizontal && format.rightMargin() == horizontal &&
        format.topMargin() == vertical && format.bottomMargin() == vertical)
        return;
    format.setLeftMargin(horizontal);
    format.setRightMargin(horizontal);
    format.setTopMargin(vertical);
    format.setBottomMargin(vertical);
    root->setFrameFormat(format);
}

void PinnedTextContentView::setTextColours(const QColor& text, const QColor& selection,
                                           const QColor& selectedText)
{
    QPalette colours = palette();
    if (colours.color(QPalette::Text) == text && colours.color(QPalette::Highlight) == selection &&
        colours.color(QPalette::HighlightedText) == selectedText)
        return;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Text, text);
        colours.setColor(group, QPalette::Highlight, selection);
        colours.setColor(group, QPalette::HighlightedText, selectedText);
        colours.setColor(group, QPalette::Base, Qt::transparent);
    }
    setPalette(colours);
}

void PinnedTextContentView::replaceText(const QString& text)
{
    m_replacing = true;
    setPlainText(text);
    m_replacing = false;
    // A new document content comes with a new root frame.
    applyInsets();
}

void PinnedTextContentView::collapseSelection(int position)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.position() == position) return;
    cursor.setPosition(position);
    // Moving the insertion point scrolls it into view; the reader's place in the text stays.
    QScrollBar* bar = verticalScrollBar();
    const int offset = bar->value();
    setTextCursor(cursor);
    bar->setValue(offset);
}

std::optional<PinnedImageResizeEdge> PinnedTextContentView::resizeEdge(QPointF point) const
{
    return PinnedTextResizeStrips::edge(QRectF(rect()), point);
}

// ---- resize strips --------------------------------------------------------------------------------

bool PinnedTextContentView::handleStripPress(QMouseEvent& event, QPointF local)
{
    if (event.button() != Qt::LeftButton) return false;
    const std::optional<PinnedImageResizeEdge> edge = resizeEdge(local);
    if (!edge) return false;
    clearDrag();
    m_resizeStart = ResizeStart{*edge, QRectF(window()->geometry()), event.globalPosition()};
    event.accept();
    return true;
}

bool PinnedTextContentView::handleStripMove(QMouseEvent& event, QPointF, QWidget& target)
{
    if (!m_resizeStart) return false;
    // The strip's cursor stays for the whole drag, wherever the pointer goes.
    target.setCursor(resizeCursor(m_resizeStart->edge));
    if (onResizeEdge)
        onResizeEdge(m_resizeStart->windowFrame, m_resizeStart->edge, m_resizeStart->screenLocation,
                     event.globalPosition());
    event.accept();
    return true;
}

bool PinnedTextContentView::handleStripRelease(QMouseEvent& event, QPointF local, QWidget& target)
{
    if (!m_resizeStart || event.button() != Qt::LeftButton) return false;
    m_resizeStart.reset();
    updateCursor(target, local);
    event.accept();
    return true;
}

void PinnedTextContentView::updateCursor(QWidget& target, QPointF local)
{
    if (m_resizeStart || m_dragStartScreen) return;
    if (const auto edge = resizeEdge(local))
        target.setCursor(resizeCursor(*edge));
    else if (&target == viewport())
        target.setCursor(PinnedTextViewModes::isEditable(m_mode) ? Qt::IBeamCursor : Qt::ArrowCursor);
    else
        target.unsetCursor();
}

bool PinnedTextContentView::viewportEvent(QEvent* event)
{
    if (isMouseEvent(event->type())) {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        const QPointF local = viewport()->mapTo(this, mouse.position());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (handleStripPress(mouse, local)) {
                viewport()->setCursor(resizeCursor(m_resizeStart->edge));
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (handleStripMove(mouse, local, *viewport())) return true;
            break;
        case QEvent::MouseButtonRelease:
            if (handleStripRelease(mouse, local, *viewport())) return true;
            break;
        default: break;
        }
    }
    return QTextEdit::viewportEvent(event);
}

bool PinnedTextContentView::eventFilter(QObject* watched, QEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (watched == bar && isMouseEvent(event->type())) {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        const QPointF local = bar->mapTo(this, mouse.position());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (handleStripPress(mouse, local)) {
                bar->setCursor(resizeCursor(m_resizeStart->edge));
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (mouse.buttons() == Qt::NoButton && onPointerMoved) onPointerMoved();
            if (handleStripMove(mouse, local, *bar)) return true;
            updateCursor(*bar, local);
            break;
        case QEvent::MouseButtonRelease:
            if (handleStripRelease(mouse, local, *bar)) return true;
            break;
        default: break;
        }
    }
    return QTextEdit::eventFilter(watched, event);
}

// ---- the text ----------------------------------------------------------------------------------------

void PinnedTextContentView::clearDrag()
{
    m_dragStartScreen.reset();
    m_dragStartWindowOrigin.reset();
}

void PinnedTextContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        clearDrag();
        if (onRightClick) onRightClick(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (PinnedTextViewModes::isEditable(m_mode)) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_dragStartScreen = event->globalPosition();
    m_dragStartWindowOrigin = window()->pos();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void PinnedTextContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (onPointerMoved) onPointerMoved();
    if (m_dragStartScreen && m_dragStartWindowOrigin) {
        // Screen pixels, whatever the zoom.
        window()->move(*m_dragStartWindowOrigin + (event->globalPosition() - *m_dragStartScreen).toPoint());
        event->accept();
        return;
    }
    const QPointF local = viewport()->mapTo(this, event->position());
    if (PinnedTextViewModes::isEditable(m_mode))
        QTextEdit::mouseMoveEvent(event);
    else
        event->accept();
    updateCursor(*viewport(), local);
}

void PinnedTextContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragStartScreen || m_dragStartWindowOrigin) {
        clearDrag();
        updateCursor(*viewport(), viewport()->mapTo(this, event->position()));
        event->accept();
        return;
    }
    if (PinnedTextViewModes::isEditable(m_mode))
        QTextEdit::mouseReleaseEvent(event);
    else
        event->accept();
}

void PinnedTextContentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // In both modes a double click only asks for editing: it never selects a word.
    if (event->button() == Qt::LeftButton) {
        clearDrag();
        if (onDoubleClick) onDoubleClick();
        updateCursor(*viewport(), viewport()->mapTo(this, event->position()));
    }
    event->accept();
}

void PinnedTextContentView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onEscape) onEscape();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void PinnedTextContentView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    if (PinnedTextViewModes::isEditable(m_mode) && onFinishEditing) onFinishEditing();
}

void PinnedTextContentView::wheelEvent(QWheelEvent* event)
{
    // A wheel with a modifier belongs to the pin (zoom, opacity); the editor's own Ctrl+wheel font
    // zoom never runs.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void PinnedTextContentView::contextMenuEvent(QContextMenuEvent* event)
{
    // The pin's menu comes from the secondary press; the editor's own menu never shows.
    event->accept();
}

void PinnedTextContentView::paintEvent(QPaintEvent* event)
{
    if (m_contentHidden) return;
    QTextEdit::paintEvent(event);
}

void PinnedTextContentView::enterEvent(QEnterEvent* event)
{
    QTextEdit::enterEvent(event);
    if (onHoverChanged) onHoverChanged(true);
}

void PinnedTextContentView::leaveEvent(QEvent* event)
{
    QTextEdit::leaveEvent(event);
    if (onHoverChanged) onHoverChanged(false);
}

} // namespace tulvo
