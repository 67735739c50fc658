#include "editorview/EditorCommands.h"

#include "core/CommandRegistry.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "hotkeys/HotkeyBinding.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace tulvo::editorview {

using annotation::AnnotationTool;

namespace {

constexpr auto kToolPrefix = u"editor.tool.";

struct ToolRow {
    AnnotationTool tool;
    const char16_t* labelKey;
    // Empty where the toolbar has no button of its own for the tool.
    const char16_t* symbol;
    const char16_t* key;
};

// In the tools' declaration order. The highlighter has no key and no button.
constexpr ToolRow kTools[] = {
    {AnnotationTool::select, u"annotation.tool.select", u"", u"V"},
    {AnnotationTool::arrow, u"annotation.tool.arrow", u"arrow.up.right", u"A"},
    {AnnotationTool::line, u"annotation.tool.line", u"line.diagonal", u"L"},
    {AnnotationTool::rectangle, u"annotation.tool.rectangle", u"rectangle", u"R"},
    // An outlined oval: the desktop's "circle" is the filled dot of a record button.
    {AnnotationTool::ellipse, u"annotation.tool.ellipse", u"oval", u"O"},
    {AnnotationTool::freehand, u"annotation.tool.pen", u"scribble", u"P"},
    {AnnotationTool::text, u"annotation.tool.text", u"t.square", u"T"},
    {AnnotationTool::stepBadge, u"annotation.tool.step", u"1.circle", u"N"},
    {AnnotationTool::watermark, u"annotation.tool.watermark", u"seal", u"W"},
    {AnnotationTool::mosaic, u"annotation.tool.mosaic", u"square.grid.3x3.fill", u"M"},
    {AnnotationTool::blur, u"annotation.tool.blur", u"", u"B"},
    {AnnotationTool::magnifier, u"annotation.tool.magnifier", u"magnifyingglass", u"G"},
    {AnnotationTool::spotlight, u"annotation.tool.spotlight", u"flashlight.on.fill", u"S"},
    {AnnotationTool::crop, u"annotation.tool.crop", u"crop", u"C"},
};

// Typing in place owns its keys (Enter commits the text there).
bool typesInPlace(const editor::AnnotationEditorController& controller)
{
    return controller.inlineText().isEditingText() || controller.inlineText().isEditingBadge() ||
           controller.inlineText().isEditingWatermark();
}

Command editorCommand(QString id, Feature feature, QString labelKey, QString symbol, QString key)
{
    Command command;
    command.id = std::move(id);
    command.scope = CommandScope::editor;
    command.feature = feature;
    command.labelKey = std::move(labelKey);
    command.symbol = std::move(symbol);
    command.defaultShortcut = std::move(key);
    return command;
}

} // namespace

QString EditorCommands::toolCommandId(AnnotationTool tool)
{
    return QString::fromUtf16(kToolPrefix) + rawName(tool);
}

std::optional<AnnotationTool> EditorCommands::toolOfCommand(QStringView id)
{
    if (!id.startsWith(QStringView(kToolPrefix))) return std::nullopt;
    return fromRaw<AnnotationTool>(id.mid(QStringView(kToolPrefix).size()));
}

QString EditorCommands::shortcutText(const QKeyEvent& event)
{
    int key = event.key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
        key == Qt::Key_Meta || key == Qt::Key_unknown || key == 0)
        return {};
    if (key == Qt::Key_Return) key = Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString(QKeySequence::PortableText);
}

QString EditorCommands::shortcutHint(const Command& command)
{
    if (command.defaultShortcut.isEmpty()) return {};
    return QStringLiteral(" (") +
           hotkey_binding::keySequenceLabel(
               QKeySequence(command.defaultShortcut, QKeySequence::PortableText)) +
           QLatin1Char(')');
}

EditorCommands::EditorCommands(CommandRegistry& registry, bool readsText, bool translates)
    : m_registry(registry)
{
    std::vector<Command> commands;
    const auto controller = [this]() -> editor::AnnotationEditorController* {
        AnnotationToolbar* toolbar = front();
        return toolbar ? &toolbar->controller() : nullptr;
    };
    const auto anyEditor = [this] { return front() != nullptr; };

    for (const ToolRow& row : kTools) {
        const AnnotationTool tool = row.tool;
        Command command =
            editorCommand(toolCommandId(tool), Feature::annotation, QString::fromUtf16(row.labelKey),
                          QString::fromUtf16(row.symbol), QString::fromUtf16(row.key));
        command.run = [controller, tool] {
            if (editor::AnnotationEditorController* editor = controller()) editor->setTool(tool);
        };
        // In place the region is the crop: there is no crop tool there.
        command.enabled = [controller, tool] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && (tool != AnnotationTool::crop || editor->allowsCropTool);
        };
        command.checked = [controller, tool] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && editor->tool() == tool;
        };
        commands.push_back(std::move(command));
    }

    if (readsText) {
        Command ocr = editorCommand(QString::fromUtf16(EditorCommandIds::ocr), Feature::annotation,
                                    QStringLiteral("annotation.ocr"), QStringLiteral("text.viewfinder"),
                                    QStringLiteral("E"));
        ocr.run = [controller] {
            if (editor::AnnotationEditorController* editor = controller()) editor->toggleOCRMode();
        };
        ocr.enabled = [controller] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && editor->supportsOCR;
        };
        ocr.checked = [controller] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && editor->ocrMode();
        };
        commands.push_back(std::move(ocr));
    }

    if (translates) {
        Command translate = editorCommand(QString::fromUtf16(EditorCommandIds::translate),
                                          Feature::translation, QStringLiteral("annotation.translate"),
                                          QStringLiteral("translate"), QStringLiteral("Shift+T"));
        translate.run = [controller] {
            if (editor::AnnotationEditorController* editor = controller()) editor->toggleTranslate();
        };
        translate.enabled = [controller] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && editor->supportsTranslation && editor->translationAvailable();
        };
        translate.checked = [controller] {
            const editor::AnnotationEditorController* editor = controller();
            return editor && (editor->translateMode() || editor->translationsShown());
        };
        commands.push_back(std::move(translate));
    }

    // The switches of the region's capture: the toolbar's host answers them, and offers them only
    // where it can (the selection overlay, while recording or scrolling capture is there).
    struct Switch {
        const char16_t* id;
        Feature feature;
        const char16_t* labelKey;
        const char16_t* symbol;
        const char16_t* key;
        void (AnnotationToolbar::*run)();
        bool (AnnotationToolbar::*offered)() const;
    };
    const Switch switches[] = {
        {EditorCommandIds::switchRecord, Feature::screenRecording, u"annotation.switchRecord", u"video",
         u"Ctrl+R", &AnnotationToolbar::switchToRecording, &AnnotationToolbar::offersRecording},
        {EditorCommandIds::switchScroll, Feature::scrollingCapture, u"annotation.switchScroll", u"scroll",
         u"Ctrl+L", &AnnotationToolbar::switchToScrollCapture, &AnnotationToolbar::offersScrollCapture},
    };
    for (const Switch& row : switches) {
        Command command =
            editorCommand(QString::fromUtf16(row.id), row.feature, QString::fromUtf16(row.labelKey),
                          QString::fromUtf16(row.symbol), QString::fromUtf16(row.key));
        command.run = [this, run = row.run] {
            if (AnnotationToolbar* toolbar = front()) (toolbar->*run)();
        };
        command.enabled = [this, offered = row.offered] {
            const AnnotationToolbar* toolbar = front();
            return toolbar && (toolbar->*offered)();
        };
        commands.push_back(std::move(command));
    }

    struct Finishing {
        const char16_t* id;
        Feature feature;
        const char16_t* labelKey;
        const char16_t* symbol;
        const char16_t* key;
        std::optional<AnnotationAction> action;
    };
    const Finishing finishing[] = {
        {EditorCommandIds::pin, Feature::pinning, u"annotation.pin", u"pin", u"Ctrl+P",
         AnnotationAction::pin},
        {EditorCommandIds::save, Feature::annotation, u"annotation.save", u"square.and.arrow.down", u"Ctrl+S",
         AnnotationAction::save},
        {EditorCommandIds::cancel, Feature::annotation, u"annotation.cancel", u"xmark", u"Esc", std::nullopt},
        {EditorCommandIds::copy, Feature::annotation, u"annotation.copy", u"checkmark", u"Enter",
         AnnotationAction::copy},
    };
    const FeatureSet running = registry.features();
    for (const Finishing& row : finishing) {
        if (row.feature != Feature::annotation && !running.has(row.feature)) continue;
        Command command =
            editorCommand(QString::fromUtf16(row.id), row.feature, QString::fromUtf16(row.labelKey),
                          QString::fromUtf16(row.symbol), QString::fromUtf16(row.key));
        if (row.action == AnnotationAction::pin)
            command.enabled = [controller] {
                const editor::AnnotationEditorController* editor = controller();
                return editor && editor->offersPin;
            };
        command.run = [this, action = row.action] {
            // The host may close the editor, and the toolbar with it: nothing of it is used after.
            if (AnnotationToolbar* toolbar = front()) {
                if (action)
                    toolbar->finish(*action);
                else
                    toolbar->cancel();
            }
        };
        command.enabled = anyEditor;
        commands.push_back(std::move(command));
    }
    addElementCommands(commands);
    m_registration = registry.add(std::move(commands));
}

void EditorCommands::addElementCommands(std::vector<Command>& commands)
{
    using Controller = editor::AnnotationEditorController;
    struct ElementRow {
        const char16_t* id;
        const char16_t* key;
        std::function<void(Controller&)> run;
        // Empty: whenever an editor is on screen.
        std::function<bool(const Controller&)> enabled;
    };
    // The label key of each is its id.
    const ElementRow rows[] = {
        {EditorCommandIds::undo, u"Ctrl+Z", &Controller::performUndo, {}},
        {EditorCommandIds::redo, u"Ctrl+Shift+Z", &Controller::performRedo, {}},
        {EditorCommandIds::selectAll, u"Ctrl+A", &Controller::selectAll, {}},
        {EditorCommandIds::duplicate, u"Ctrl+D", &Controller::duplicateSelected, {}},
        // Without an element to copy, Ctrl+C travels on to the window, which copies the picture.
        {EditorCommandIds::copyElement, u"Ctrl+C", [](Controller& editor) { editor.copySelected(); },
         &Controller::canCopySelected},
        {EditorCommandIds::cutElement, u"Ctrl+X", [](Controller& editor) { editor.cutSelected(); },
         &Controller::canCopySelected},
        {EditorCommandIds::deleteElement, u"Del", &Controller::deleteSelected, {}},
        {EditorCommandIds::bringForward,
         u"Ctrl+]",
         [](Controller& editor) { editor.moveSelected(true); },
         {}},
        {EditorCommandIds::sendBackward,
         u"Ctrl+[",
         [](Controller& editor) { editor.moveSelected(false); },
         {}},
        {EditorCommandIds::bringToFront,
         u"Ctrl+Shift+]",
         [](Controller& editor) { editor.moveSelectedToEdge(true); },
         {}},
        {EditorCommandIds::sendToBack,
         u"Ctrl+Shift+[",
         [](Controller& editor) { editor.moveSelectedToEdge(false); },
         {}},
    };
    for (const ElementRow& row : rows) {
        const QString id = QString::fromUtf16(row.id);
        Command command = editorCommand(id, Feature::annotation, id, {}, QString::fromUtf16(row.key));
        command.run = [this, run = row.run] {
            if (AnnotationToolbar* toolbar = front()) run(toolbar->controller());
        };
        command.enabled = [this, enabled = row.enabled] {
            const AnnotationToolbar* toolbar = front();
            return toolbar && (!enabled || enabled(toolbar->controller()));
        };
        commands.push_back(std::move(command));
    }

    // A picture copied elsewhere lands at the pointer over the canvas: the paste needs the canvas.
    const QString pasteId = QString::fromUtf16(EditorCommandIds::paste);
    Command paste = editorCommand(pasteId, Feature::annotation, pasteId, {}, QStringLiteral("Ctrl+V"));
    paste.run = [this] {
        if (AnnotationCanvasView* canvas = frontCanvas()) canvas->paste();
    };
    paste.enabled = [this] {
        const AnnotationCanvasView* canvas = frontCanvas();
        return canvas && canvas->canPaste();
    };
    commands.push_back(std::move(paste));
}

EditorCommands::~EditorCommands() = default;

Subscription EditorCommands::enter(AnnotationToolbar& toolbar)
{
    return m_toolbars.enter(&toolbar);
}

Subscription EditorCommands::enter(AnnotationCanvasView& canvas)
{
    return m_canvases.enter(&canvas);
}

AnnotationToolbar* EditorCommands::front() const
{
    return m_toolbars.front();
}

AnnotationCanvasView* EditorCommands::frontCanvas()
{
    const AnnotationToolbar* toolbar = front();
    if (!toolbar) return nullptr;
    m_canvases.bringToFront(
        [toolbar](AnnotationCanvasView& canvas) { return &canvas.controller() == &toolbar->controller(); });
    AnnotationCanvasView* canvas = m_canvases.front();
    return canvas && &canvas->controller() == &toolbar->controller() ? canvas : nullptr;
}

void EditorCommands::bringToFront(const editor::AnnotationEditorController& controller)
{
    m_toolbars.bringToFront(
        [&controller](AnnotationToolbar& toolbar) { return &toolbar.controller() == &controller; });
}

bool EditorCommands::trigger(const editor::AnnotationEditorController& controller, QStringView id)
{
    bringToFront(controller);
    return m_registry.trigger(id);
}

QString EditorCommands::elementKeyText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    int key = event.key();
    if (!modifiers.testFlag(Qt::ControlModifier))
        return key == Qt::Key_Delete || key == Qt::Key_Backspace ? QStringLiteral("Del") : QString();
    switch (key) {
    case Qt::Key_BraceRight:
    case Qt::Key_Up: key = Qt::Key_BracketRight; break;
    case Qt::Key_BraceLeft:
    case Qt::Key_Down: key = Qt::Key_BracketLeft; break;
    default: break;
    }
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
        key == Qt::Key_Meta || key == Qt::Key_unknown || key == 0)
        return {};
    return QKeySequence(QKeyCombination(modifiers & (Qt::ControlModifier | Qt::ShiftModifier), Qt::Key(key)))
        .toString(QKeySequence::PortableText);
}

bool EditorCommands::triggerElementKey(const editor::AnnotationEditorController& controller,
                                       const QKeyEvent& event)
{
    static constexpr const char16_t* kElementIds[] = {
        EditorCommandIds::undo,         EditorCommandIds::redo,          EditorCommandIds::selectAll,
        EditorCommandIds::duplicate,    EditorCommandIds::copyElement,   EditorCommandIds::cutElement,
        EditorCommandIds::paste,        EditorCommandIds::deleteElement, EditorCommandIds::bringForward,
        EditorCommandIds::sendBackward, EditorCommandIds::bringToFront,  EditorCommandIds::sendToBack,
    };
    const auto elementCommand = [this](const QString& text) -> const Command* {
        const Command* command = m_registry.forShortcut(CommandScope::editor, text);
        const auto named = [command](const char16_t* id) {
            return command && QStringView(id) == command->id;
        };
        return std::ranges::any_of(kElementIds, named) ? command : nullptr;
    };
    const QString text = elementKeyText(event);
    if (text.isEmpty()) return false;
    const Command* command = elementCommand(text);
    if (!command && text.startsWith(QLatin1String("Ctrl+Shift+")))
        command = elementCommand(QStringLiteral("Ctrl+") + text.mid(QLatin1String("Ctrl+Shift+").size()));
    if (!command) return false;
    bringToFront(controller);
    const QString id = command->id;
    return m_registry.trigger(id);
}

bool EditorCommands::triggerKey(const editor::AnnotationEditorController& controller, const QKeyEvent& event)
{
    if (typesInPlace(controller)) return false;
    const QString text = shortcutText(event);
    if (text.isEmpty()) return false;
    const Command* command = m_registry.forShortcut(CommandScope::editor, text);
    if (!command && event.modifiers().testFlag(Qt::ShiftModifier)) {
        const QString unshifted =
            QKeySequence(QKeyCombination(event.modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier &
                                             ~Qt::GroupSwitchModifier,
                                         Qt::Key(event.key())))
                .toString(QKeySequence::PortableText);
        const Command* plain = m_registry.forShortcut(CommandScope::editor, unshifted);
        if (plain && toolOfCommand(plain->id)) command = plain;
    }
    if (!command) return false;
    bringToFront(controller);
    // Take the id first: running the command may end the editor and its registration.
    const QString id = command->id;
    return m_registry.trigger(id);
}

} // namespace tulvo::editorview
