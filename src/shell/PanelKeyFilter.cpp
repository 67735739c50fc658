#include "shell/PanelKeyFilter.h"

#include "core/CommandRegistry.h"
#include "panel/ClipboardPanelViewModel.h"
#include "platform/SyntheticEvents.h"
#include "shell/PanelKeyTranslation.h"
#include "shell/PanelWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace tulvo {

namespace {

using Kind = PanelShortcutAction::Kind;

// The standard editing keys a text field performs itself.
enum class EditingCommand { selectAll, copy, paste, cut, undo, redo };

std::optional<EditingCommand> editingCommand(const PanelKeyPress& key)
{
    if (!(key.flags & KeyFlags::command) || (key.flags & KeyFlags::control) || !key.characters) {
        return std::nullopt;
    }
    const QString text = key.characters->toLower();
    if (text == u"a") return EditingCommand::selectAll;
    if (text == u"c") return EditingCommand::copy;
    if (text == u"v") return EditingCommand::paste;
    if (text == u"x") return EditingCommand::cut;
    if (text == u"z") return key.flags & KeyFlags::shift ? EditingCommand::redo : EditingCommand::undo;
    return std::nullopt;
}

bool hasSelection(const QWidget* input)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(input)) return line->hasSelectedText();
    if (const auto* text = qobject_cast<const QTextEdit*>(input)) return text->textCursor().hasSelection();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(input))
        return plain->textCursor().hasSelection();
    return false;
}

// Whether the caret of a text field can still move that way (towards the end for delta > 0).
bool caretCanMove(const QWidget* input, int delta)
{
    const auto* line = qobject_cast<const QLineEdit*>(input);
    if (!line) return false;
    if (line->hasSelectedText()) return true;
    return delta < 0 ? line->cursorPosition() > 0 : line->cursorPosition() < line->text().size();
}

// Moves the caret of a text field by one character, or to its start or end.
void moveCaret(QWidget* input, int delta, bool toEdge)
{
    auto* line = qobject_cast<QLineEdit*>(input);
    if (!line) return;
    if (toEdge) {
        line->setCursorPosition(delta < 0 ? 0 : static_cast<int>(line->text().size()));
    } else if (line->hasSelectedText()) {
        const int start = line->selectionStart();
        const int end = start + static_cast<int>(line->selectedText().size());
        line->setCursorPosition(delta < 0 ? start : end);
    } else {
        line->setCursorPosition(line->cursorPosition() + delta);
    }
}

QString logBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PanelKeyFilter::PanelKeyFilter(ClipboardPanelViewModel& viewModel, PanelWindow& panel,
                               PanelKeyActions actions)
    : m_viewModel(viewModel), m_panel(&panel), m_actions(std::move(actions))
{
}

PanelKeyFilter::~PanelKeyFilter()
{
    remove();
}

void PanelKeyFilter::install()
{
    remove();
    if (m_actions.log) m_actions.log(QStringLiteral("installKeyMonitor"));
    qApp->installEventFilter(this);
    m_installed = true;
    m_composing = false;
}

void PanelKeyFilter::remove()
{
    if (!m_installed) return;
    qApp->removeEventFilter(this);
    m_installed = false;
    if (m_actions.log) m_actions.log(QStringLiteral("removeKeyMonitor"));
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod: {
        // An input method shows its uncommitted text as the preedit string; it ends with a commit
        // or an empty preedit.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        m_composing = !input->preeditString().isEmpty();
        break;
    }
    case QEvent::KeyPress:
        // An open menu or popup (a row's menu, the "..." menu) takes every key: Qt hands it the
        // keys, and once it has the focus it would otherwise pass for the panel's focused widget.
        if (QApplication::activePopupWidget()) break;
        // Every widget the key passes through on its way up is filtered again: only the first sight
        // of the event, at the widget that has the focus, counts.
        if (watched->isWidgetType() && watched == QApplication::focusWidget()) {
            return handleKeyPress(*static_cast<QKeyEvent*>(event));
        }
        if (watched->isWidgetType() && !QApplication::focusWidget() && watched == m_panel) {
            return handleKeyPress(*static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::MouseButtonPress:
        if (m_panel && watched == m_panel->windowHandle())
            handlePanelClick(*static_cast<QMouseEvent*>(event));
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

QWidget* PanelKeyFilter::focusedTextInput() const
{
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus)) {
        return focus;
    }
    return nullptr;
}

bool PanelKeyFilter::handleKeyPress(QKeyEvent& event)
{
    if (m_composing) return false;
    const PanelKeyPress key = panel_key_translation::translate(event);
    QWidget* textInput = focusedTextInput();
    const bool textInputActive = textInput != nullptr;
    const bool selection = hasSelection(textInput);
    const QString search = m_viewModel.query().trimmed();
    const bool settingsFocused = m_actions.settingsIsKey && m_actions.settingsIsKey();
    const bool savePanelUp = m_viewModel.savePanelOpen();
    const bool inlineEditing = m_viewModel.hasInlineTextSession();

    // The standard editing keys belong to the focused text field, which performs them itself; copy
    // and cut with nothing selected go on to the panel's own meaning.
    if (const auto command = editingCommand(key); command && textInputActive) {
        const bool undoOrRedo = *command == EditingCommand::undo || *command == EditingCommand::redo;
        const bool forTheField =
            settingsFocused || savePanelUp || inlineEditing || !search.isEmpty() || !undoOrRedo;
        const bool nothingToCopy =
            (*command == EditingCommand::copy || *command == EditingCommand::cut) && !selection;
        if (forTheField && !nothingToCopy) return false;
    }

    const PanelState& state = m_viewModel.state();
    if (key.keyCode == KeyCodes::escape) {
        if (state.categories.categoryCreatePrompt) {
            m_viewModel.categoryEditing().dismissCategoryPrompt();
            return true;
        }
        if (state.editing.renamingItemID) {
            m_viewModel.clipEditing().setRenamingItemID(std::nullopt);
            return true;
        }
        if (state.editing.abbreviationEditingItemID) {
            m_viewModel.clipEditing().dismissInlineEditors();
            return true;
        }
    } else if (state.categories.categoryCreatePrompt || state.editing.renamingItemID ||
               state.editing.abbreviationEditingItemID) {
        return false;
    }
    if (m_viewModel.isEditingPreviewContent() || savePanelUp) return false;

    PanelKeyContext context;
    context.settingsIsKey = settingsFocused;
    context.textInputActive = textInputActive;
    context.searchQueryEmpty = search.isEmpty();
    context.hasTextSelection = selection;
    context.horizontalNav = isBar(m_viewModel.settings().panelDisplayMode);
    const PanelShortcutAction action = panel_shortcut_router::action(key, context);
    if ((key.keyCode == KeyCodes::returnKey || key.keyCode == KeyCodes::keypadEnter) && m_actions.log) {
        m_actions.log(
            QStringLiteral("Return keyCode=%1 action=%2 settingsIsKey=%3 textInputActive=%4 modifiers=%5")
                .arg(key.keyCode)
                .arg(action.description(), logBool(context.settingsIsKey), logBool(textInputActive))
                .arg(key.flags));
    }
    return carryOut(action, key);
}

bool PanelKeyFilter::carryOut(const PanelShortcutAction& action, const PanelKeyPress& key)
{
    ListNavigation& navigation = m_viewModel.navigation();
    const bool bar = isBar(m_viewModel.settings().panelDisplayMode);
    switch (action.kind) {
    case Kind::cycleTab: navigation.cycleTab(action.flag); return true;
    case Kind::moveSelection: navigation.moveSelection(action.delta, action.flag); return true;
    case Kind::extendSelection: navigation.extendSelection(action.delta); return true;
    case Kind::scrollListPage:
        navigation.requestListScroll(action.flag ? ListScrollIntent::pageUp : ListScrollIntent::pageDown);
        return true;
    case Kind::caretOrSelection:
    case Kind::caretOrEdge: {
        const int delta = action.kind == Kind::caretOrSelection ? action.delta : (action.flag ? -1 : 1);
        QWidget* input = focusedTextInput();
        if (input && caretCanMove(input, delta)) {
            // Plain arrows reach the field as they are; the Control keys of the text-field
            // vocabulary are moved here, as Qt's fields do not know them.
            if (!(key.flags & KeyFlags::control)) return false;
            moveCaret(input, delta, action.kind == Kind::caretOrEdge);
            return true;
        }
        if (action.kind == Kind::caretOrSelection) {
            navigation.moveSelection(action.delta, !bar);
        } else if (action.flag) {
            navigation.selectFirst();
        } else {
            navigation.selectPageEnd();
        }
        return true;
    }
    case Kind::passThrough: return false;
    case Kind::focusSearch: navigation.requestSearchFocus(); return true;
    case Kind::selectFirst: navigation.selectFirst(); return true;
    case Kind::selectLast: navigation.selectLast(); return true;
    case Kind::scrollListToTop: navigation.requestListScroll(ListScrollIntent::toTop); return true;
    case Kind::command: {
        // A key whose command is not registered (its feature is not built) or cannot run now goes on
        // to whoever else wants it.
        const CommandRegistry& registry = m_viewModel.commands().registry();
        const Command* command = registry.forShortcut(CommandScope::panel, action.shortcut);
        return command && registry.trigger(command->id);
    }
    }
    return false;
}

void PanelKeyFilter::handlePanelClick(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton && event.button() != Qt::RightButton) return;
    const PanelState& state = m_viewModel.state();
    // The editors publish their frames in the panel content's coordinates (origin top left), which
    // are the window's own.
    const QPointF point = event.position();
    const auto outside = [&](const QRectF& frame) {
        return !frame.adjusted(-kEditorClickSlack, -kEditorClickSlack, kEditorClickSlack, kEditorClickSlack)
                    .contains(point);
    };
    if (state.categories.categoryCreatePrompt && outside(state.categories.categoryEditorFrame)) {
        m_viewModel.categoryEditing().requestCategoryEditorCommit();
    }
    if (state.editing.renamingItemID && outside(state.editing.renameEditorFrame)) {
        m_viewModel.clipEditing().requestRenameCommit();
    }
    if (state.editing.abbreviationEditingItemID && outside(state.editing.abbreviationEditorFrame)) {
        m_viewModel.clipEditing().requestAbbreviationCommit();
    }
}

} // namespace tulvo
