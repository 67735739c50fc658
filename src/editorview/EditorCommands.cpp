#include "editorview/EditorCommands.h"

#include "core/CommandRegistry.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationToolbar.h"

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
    return controller.isEditingText() || controller.isEditingBadge() || controller.isEditingWatermark();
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
           QKeySequence(command.defaultShortcut, QKeySequence::PortableText)
               .toString(QKeySequence::NativeText) +
           QLatin1Char(')');
}

EditorCommands::EditorCommands(CommandRegistry& registry, bool readsText) : m_registry(registry)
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
    m_registration = registry.add(std::move(commands));
}

EditorCommands::~EditorCommands() = default;

Subscription EditorCommands::enter(AnnotationToolbar& toolbar)
{
    return m_toolbars.enter(&toolbar);
}

AnnotationToolbar* EditorCommands::front() const
{
    return m_toolbars.front();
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
