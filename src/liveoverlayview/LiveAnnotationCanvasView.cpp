#include "liveoverlayview/LiveAnnotationCanvasView.h"

#include "annotation/AnnotationFonts.h"
#include "widgets/CanvasCursors.h"
#include "widgets/InlineTextField.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>

namespace tulvo::liveoverlayview {

using annotation::Point;

namespace {

constexpr double kWheelNotch = 120;

LiveModifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::ControlModifier)};
}

LivePointerEvent pointerEvent(const QMouseEvent& event, int clickCount)
{
    return {Point::fromQt(event.position()), modifiersOf(event.modifiers()), clickCount};
}

QRect dirtyArea(const annotation::Rect& rect)
{
    return QRectF(rect.minX(), rect.minY(), rect.width(), rect.height())
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

} // namespace

LiveAnnotationCanvasView::LiveAnnotationCanvasView(QSize size, LiveCanvasServices services, QWidget* parent)
    : QWidget(parent),
      m_canvas(std::make_unique<LiveAnnotationCanvas>(
          annotation::Size{double(size.width()), double(size.height())}, std::move(services))),
      m_cursors(std::make_unique<widgets::CanvasCursors>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    resize(size);

    m_canvas->onNeedsDisplay = [this](std::optional<annotation::Rect> dirty) {
        if (dirty)
            update(dirtyArea(*dirty));
        else
            update();
    };
    m_canvas->onCursorChange = [this](const LiveCanvasCursor& cursor) { showCursor(cursor); };
    m_canvas->onTextFieldChange = [this] { syncTextField(); };
    m_canvas->pointerLocation = [this]() -> std::optional<Point> {
        return Point::fromQt(QPointF(mapFromGlobal(QCursor::pos())));
    };
    m_canvas->backingScaleFactor = [this] { return devicePixelRatioF(); };
}

LiveAnnotationCanvasView::~LiveAnnotationCanvasView()
{
    // The canvas outlives nothing of the view: its callbacks go first.
    m_canvas->onNeedsDisplay = nullptr;
    m_canvas->onCursorChange = nullptr;
    m_canvas->onTextFieldChange = nullptr;
    m_canvas->pointerLocation = nullptr;
    m_canvas->backingScaleFactor = nullptr;
    closeField();
}

void LiveAnnotationCanvasView::paintEvent(QPaintEvent* event)
{
    // Nothing is painted where there is no ink: the layers below (backdrop, spotlight, the live
    // screen) show through.
    QPainter painter(this);
    m_canvas->chromeAccent = palette().color(QPalette::Highlight);
    m_canvas->chromeSecondary = palette().color(QPalette::PlaceholderText);
    const QRect area = event->rect();
    m_canvas->draw(painter, annotation::Rect(area.x(), area.y(), area.width(), area.height()));
}

void LiveAnnotationCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The canvas commits the text being typed once its host offers a menu; without one the
        // field stays open.
        if (onContextMenuRequest && m_canvas->isDrawingEnabled)
            onContextMenuRequest(event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_canvas->mouseDown(pointerEvent(*event, 1));
    event->accept();
}

void LiveAnnotationCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_canvas->mouseDown(pointerEvent(*event, 2));
    event->accept();
}

void LiveAnnotationCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        m_canvas->mouseDragged(pointerEvent(*event, 1));
    else
        m_canvas->mouseMoved(Point::fromQt(event->position()));
    event->accept();
}

void LiveAnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_canvas->mouseUp(pointerEvent(*event, 1));
    event->accept();
}

void LiveAnnotationCanvasView::wheelEvent(QWheelEvent* event)
{
    LiveWheelEvent wheel;
    wheel.point = Point::fromQt(event->position());
    wheel.modifiers = modifiersOf(event->modifiers());
    if (!event->pixelDelta().isNull()) {
        wheel.precise = true;
        wheel.deltaX = event->pixelDelta().x();
        wheel.deltaY = event->pixelDelta().y();
    } else {
        wheel.deltaX = event->angleDelta().x() / kWheelNotch;
        wheel.deltaY = event->angleDelta().y() / kWheelNotch;
    }
    if (m_canvas->scrollWheel(wheel))
        event->accept();
    else
        event->ignore();
}

void LiveAnnotationCanvasView::enterEvent(QEnterEvent* event)
{
    m_canvas->mouseMoved(Point::fromQt(event->position()));
    QWidget::enterEvent(event);
}

void LiveAnnotationCanvasView::leaveEvent(QEvent* event)
{
    m_canvas->mouseExited();
    QWidget::leaveEvent(event);
}

void LiveAnnotationCanvasView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() != nullptr && m_canvas->canAcceptDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LiveAnnotationCanvasView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() != nullptr && m_canvas->canAcceptDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LiveAnnotationCanvasView::dropEvent(QDropEvent* event)
{
    if (event->mimeData() != nullptr &&
        m_canvas->performDrop(*event->mimeData(), Point::fromQt(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LiveAnnotationCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_canvas->resizeCanvas(annotation::Size{double(width()), double(height())});
}

void LiveAnnotationCanvasView::showCursor(const LiveCanvasCursor& cursor)
{
    using Shape = LiveCanvasCursor::Shape;
    switch (cursor.shape) {
    case Shape::arrow: setCursor(Qt::ArrowCursor); return;
    case Shape::crosshair: setCursor(Qt::CrossCursor); return;
    case Shape::openHand: setCursor(Qt::OpenHandCursor); return;
    case Shape::closedHand: setCursor(Qt::ClosedHandCursor); return;
    case Shape::iBeam: setCursor(Qt::IBeamCursor); return;
    case Shape::brush: setCursor(m_cursors->brushCursor(cursor.diameter, cursor.color)); return;
    case Shape::badge: setCursor(m_cursors->badgeCursor(cursor.label, cursor.color, cursor.diameter)); return;
    }
}

void LiveAnnotationCanvasView::closeField()
{
    if (!m_field) return;
    widgets::InlineTextField* field = m_field;
    m_field = nullptr;
    // The field may be closing from inside its own key handler: it goes once that has returned.
    field->onCommit = nullptr;
    field->onCancel = nullptr;
    field->onEdited = nullptr;
    field->hide();
    field->deleteLater();
}

void LiveAnnotationCanvasView::syncTextField()
{
    if (m_syncingField) return;
    const QScopedValueRollback<bool> guard(m_syncingField, true);
    const std::optional<LiveTextField>& state = m_canvas->state().textField;
    if (!state) {
        const bool hadFocus = m_field && m_field->hasFocus();
        closeField();
        if (hadFocus) setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool opening = !m_field;
    if (opening) {
        m_field = new widgets::InlineTextField(this);
        m_field->setPlaceholderText(QStringLiteral("\u2026"));
        m_field->centred = state->centered;
        m_field->onCommit = [this] { m_canvas->commitTextEditing(); };
        m_field->onCancel = [this] { m_canvas->tearDownTextField(); };
        const auto edited = [this] {
            if (m_field && !m_syncingField) m_canvas->textFieldDidChange(m_field->toPlainText());
        };
        m_field->onEdited = edited;
        connect(m_field, &QTextEdit::textChanged, this, edited);
    }
    widgets::InlineTextField& field = *m_field;

    QFont font = annotation::AnnotationFonts::font(state->fontName);
    font.setPixelSize(std::max(1, int(std::lround(state->fontSize))));
    if (font != field.font()) {
        field.setFont(font);
        field.document()->setDefaultFont(font);
    }
    QColor color = state->color.qColor();
    if (!color.isValid()) color = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    field.setTextColor(color);
    QTextOption option = field.document()->defaultTextOption();
    option.setAlignment(state->centered ? Qt::AlignHCenter : Qt::AlignLeft);
    field.document()->setDefaultTextOption(option);

    if (opening) {
        const QSignalBlocker quiet(&field);
        field.setPlainText(state->text);
    }
    field.setFixedLines(state->lines.lineHeight, state->lines.headroom);
    field.hugWidth = m_canvas->state().textFieldHugWidth;
    // The canvas fixes where the first baseline lies below the frame's top; Qt's own measures of the
    // face may put it a little elsewhere, so the field moves by the difference.
    const annotation::Rect& frame = state->frame;
    const double shift = state->baselineAscent ? *state->baselineAscent - field.firstBaseline() : 0;
    field.setGeometry(
        QRectF(frame.minX(), frame.minY() + shift, frame.width(), frame.height()).toAlignedRect());
    if (opening) {
        QTextCursor end = field.textCursor();
        end.movePosition(QTextCursor::End);
        field.setTextCursor(end);
        field.show();
        activateWindow();
        field.setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tulvo::liveoverlayview
