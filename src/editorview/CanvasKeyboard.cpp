// The canvas's keys: size and colour steps, nudging, Escape and Space-held panning; the tool letters
// and the element commands (deleting, layering, the clipboard, undo) run the editor's commands.

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationElementClipboard.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/EditorCommands.h"
#include "widgets/InlineTextField.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace tulvo::editorview {

namespace canvas_keyboard_detail {

// One key press steps sizes and nudges by 1 image pixel, by 10 with Shift.
constexpr double kStep = 1;
constexpr double kShiftStep = 10;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

// The modifiers once this press or release of a modifier key has taken effect.
Qt::KeyboardModifiers modifiersAfter(const QKeyEvent& event, bool pressed)
{
    Qt::KeyboardModifiers modifiers = event.modifiers();
    const Qt::KeyboardModifier changed = event.key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::AltModifier;
    modifiers.setFlag(changed, pressed);
    return modifiers;
}

} // namespace canvas_keyboard_detail

namespace key_detail = canvas_keyboard_detail;

bool AnnotationCanvasView::focusNextPrevChild(bool next)
{
    // Tab cycles the colour on the canvas instead of moving the keyboard on.
    Q_UNUSED(next);
    return false;
}

void AnnotationCanvasView::keyPressEvent(QKeyEvent* event)
{
    if (key_detail::isModifierKey(event->key())) {
        modifierChanged(key_detail::modifiersAfter(*event, true));
        QWidget::keyPressEvent(event);
        return;
    }
    if (keyCommand(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void AnnotationCanvasView::keyReleaseEvent(QKeyEvent* event)
{
    if (key_detail::isModifierKey(event->key())) {
        modifierChanged(key_detail::modifiersAfter(*event, false));
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_controller.spacePanActive) {
        m_controller.spacePanActive = false;
        m_spacePanDragging = false;
        refreshHoverCursorForModifierChange(event->modifiers());
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void AnnotationCanvasView::modifierChanged(Qt::KeyboardModifiers modifiers)
{
    // Shift or Alt changed mid-drag: the constraint applies at once, without waiting for a move.
    if (m_lastDragImagePoint && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && !isEditingText())
        performActiveDrag(modifiers);
    else
        refreshHoverCursorForModifierChange(modifiers);
}

bool AnnotationCanvasView::keyCommand(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers.testFlag(Qt::ControlModifier)) return ctrlShortcut(event);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool otherModifier = modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier);
    const double step = shift ? key_detail::kShiftStep : key_detail::kStep;

    switch (event->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (otherModifier) break;
        return adjustSize(step);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (otherModifier) break;
        return adjustSize(-step);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: m_controller.cycleColor(shift || event->key() == Qt::Key_Backtab); return true;
    case Qt::Key_Space:
        if (isEditingText()) break;
        // Key repeat while held changes nothing.
        if (!m_controller.spacePanActive) {
            m_controller.spacePanActive = true;
            setCursor(Qt::OpenHandCursor);
        }
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return m_commands && m_commands->triggerElementKey(m_controller, *event);
    case Qt::Key_Escape:
        if (isEditingText()) {
            cancelTextEditing();
            return true;
        }
        if (onEscape) {
            onEscape();
            return true;
        }
        if (m_controller.selectedID().has_value() || !m_controller.coSelectedIDs().empty()) {
            m_controller.clearSelection();
            update();
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!m_controller.selectedID().has_value()) return false;
        const int key = event->key();
        // Image y grows downward.
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        m_controller.nudgeSelected(dx, dy);
        return true;
    }
    default: break;
    }
    return characterCommand(event);
}

bool AnnotationCanvasView::characterCommand(QKeyEvent* event)
{
    // The editor's commands without Ctrl: the tool letters and the OCR mode. Ctrl's commands travel
    // on to the window, where the toolbar hears the finishing ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!m_commands || modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier) ||
        modifiers.testFlag(Qt::MetaModifier))
        return false;
    if (!m_commands->triggerKey(m_controller, *event)) return false;
    update();
    return true;
}

bool AnnotationCanvasView::ctrlShortcut(QKeyEvent* event)
{
    const int key = event->key();

    if (isEditingText()) {
        // Editing keys belong to the field: its selection, its clipboard, its own undo.
        switch (key) {
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Z: QCoreApplication::sendEvent(m_textField, event); return true;
        default: return false;
        }
    }

    // Ctrl+Up and Ctrl+Down move the selection between the layers as Ctrl+] and Ctrl+[ do; with
    // nothing selected they are left to the window.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_controller.selectedID().has_value()) return false;
    return m_commands && m_commands->triggerElementKey(m_controller, *event);
}

void AnnotationCanvasView::setCommands(EditorCommands* commands)
{
    m_commandsEntered = commands ? commands->enter(*this) : Subscription();
    m_commands = commands;
}

bool AnnotationCanvasView::canPaste() const
{
    const editor::EditorServices& services = m_controller.services();
    if (!services.elementClipboard || !services.clipboard) return false;
    // A copy still being read may be a picture: the paste waits for it.
    return services.clipboard->isReading() || services.elementClipboard->choice(*services.clipboard) !=
                                                  editor::AnnotationElementClipboard::Choice::nothing;
}

bool AnnotationCanvasView::paste()
{
    if (!canPaste()) return false;
    const editor::EditorServices& services = m_controller.services();
    // A picture lands where the pointer was when the keys were pressed, also when it arrives later.
    const std::optional<annotation::Point> anchor = pasteAnchor();
    if (services.clipboard->isReading() && !services.elementClipboard->holdsNewestCopy(*services.clipboard)) {
        services.clipboard->afterReading(m_lifetime.bind([this, anchor] {
            // Typing has begun in the meantime: the keys it types belong to the field.
            if (!isEditingText()) pasteCurrent(anchor);
        }));
        return true;
    }
    return pasteCurrent(anchor);
}

bool AnnotationCanvasView::pasteCurrent(std::optional<annotation::Point> anchor)
{
    const editor::EditorServices& services = m_controller.services();
    switch (services.elementClipboard->choice(*services.clipboard)) {
    case editor::AnnotationElementClipboard::Choice::elements: return m_controller.pasteElement();
    case editor::AnnotationElementClipboard::Choice::systemImage: return pasteSystemImage(anchor);
    case editor::AnnotationElementClipboard::Choice::nothing: return false;
    }
    return false;
}

} // namespace tulvo::editorview
