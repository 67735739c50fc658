#pragma once

// The annotation editor's commands: choosing a tool (the single-letter keys), the OCR mode, the
// finishing actions pin, save, cancel and copy, and the element commands of the canvas's keys: undo,
// redo, select all, duplicate, copy, cut, paste, delete and the layer moves. The toolbar's buttons and
// the canvas's keys show and run these.
//
// They are registered once, while the editor runs, not once per editor on screen: a window and an
// editor marking a region up in place may be up together, and one id means one command. A command
// acts on the editor in front: the one whose canvas or toolbar last took a key or a click, else the
// one opened last. With no editor on screen none of them is enabled.
//
// The pin is registered only while pinning runs: without it the toolbar has no pin and Ctrl+P does
// nothing. The switches of the region's capture to a recording (Ctrl+R) and to a scrolling capture
// (Ctrl+L) are enabled only where the editor in front offers them: in place in the selection
// overlay, which offers each only where it leads somewhere.
//
// Main thread.

#include "annotation/AnnotationTool.h"
#include "core/FrontOrder.h"
#include "core/Subscription.h"

#include <QPointer>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace tulvo {
class CommandRegistry;
struct Command;
} // namespace tulvo
namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class AnnotationCanvasView;
class AnnotationToolbar;

namespace EditorCommandIds {
inline constexpr auto ocr = u"editor.ocr";
inline constexpr auto translate = u"editor.translate";
inline constexpr auto switchRecord = u"editor.switchRecord";
inline constexpr auto switchScroll = u"editor.switchScroll";
inline constexpr auto pin = u"editor.pin";
inline constexpr auto save = u"editor.save";
inline constexpr auto cancel = u"editor.cancel";
inline constexpr auto copy = u"editor.copy";
inline constexpr auto undo = u"editor.undo";
inline constexpr auto redo = u"editor.redo";
inline constexpr auto selectAll = u"editor.selectAll";
inline constexpr auto duplicate = u"editor.duplicate";
inline constexpr auto copyElement = u"editor.copyElement";
inline constexpr auto cutElement = u"editor.cutElement";
inline constexpr auto paste = u"editor.paste";
inline constexpr auto deleteElement = u"editor.delete";
inline constexpr auto bringForward = u"editor.bringForward";
inline constexpr auto sendBackward = u"editor.sendBackward";
inline constexpr auto bringToFront = u"editor.bringToFront";
inline constexpr auto sendToBack = u"editor.sendToBack";
} // namespace EditorCommandIds

class EditorCommands {
public:
    // `readsText`: the host reads the picture's text for the OCR mode; without a reader the OCR
    // mode is not offered (no button, and E passes through). `translates`: translation runs in this
    // application; without it the translate mode is not offered (no button, and Shift+T passes
    // through).
    EditorCommands(CommandRegistry& registry, bool readsText, bool translates = false);
    ~EditorCommands();
    EditorCommands(const EditorCommands&) = delete;
    EditorCommands& operator=(const EditorCommands&) = delete;

    // "editor.tool.rectangle": the command that chooses `tool`.
    static QString toolCommandId(annotation::AnnotationTool tool);
    // The tool a tool command chooses; none for any other id.
    static std::optional<annotation::AnnotationTool> toolOfCommand(QStringView id);
    // The portable text of a key press as the editor's commands name their keys: "R", "Shift+R",
    // "Ctrl+S", "Enter" (Return and the keypad's Enter are one key here); empty for a modifier alone.
    static QString shortcutText(const QKeyEvent& event);
    // The portable text of a key press on the canvas as the element commands name their keys: with
    // Ctrl, Ctrl and Shift as held and the key (the braces Shift makes of the brackets, and the
    // arrows Up and Down, are the brackets ] and [: "Ctrl+Shift+]"); Delete and Backspace without
    // Ctrl are "Del" whatever else is held; empty for any other key. Alt and Super do not count.
    static QString elementKeyText(const QKeyEvent& event);
    // " (R)" or " (Ctrl+S)": how a caption names the command's key; empty without one.
    static QString shortcutHint(const Command& command);

    const CommandRegistry& registry() const { return m_registry; }

    // An editor's toolbar is on screen (and in front) until the subscription ends.
    [[nodiscard]] Subscription enter(AnnotationToolbar& toolbar);
    // Brings the editor of `controller` to the front.
    void bringToFront(const editor::AnnotationEditorController& controller);
    // Runs the command of the key pressed in the editor of `controller`, that editor in front; false
    // when no enabled command has the key. A key with Shift whose command has none falls back to the
    // key without Shift for the tool keys (Shift+R chooses the rectangle, as R does).
    bool triggerKey(const editor::AnnotationEditorController& controller, const QKeyEvent& event);
    // Runs the element command of a key pressed on the canvas of `controller` (elementKeyText), that
    // editor in front; false when no enabled element command has the key. A key with Shift whose
    // command has none is the key without Shift (Ctrl+Shift+A selects all, as Ctrl+A does).
    bool triggerElementKey(const editor::AnnotationEditorController& controller, const QKeyEvent& event);
    // Runs `id` on the editor of `controller`, that editor in front; false when it did not run.
    bool trigger(const editor::AnnotationEditorController& controller, QStringView id);

    // An editor's canvas is on screen until the subscription ends: the paste puts a picture there.
    [[nodiscard]] Subscription enter(AnnotationCanvasView& canvas);

    // The toolbar in front; null when no editor is on screen.
    AnnotationToolbar* front() const;

private:
    void addElementCommands(std::vector<Command>& commands);
    // The canvas of the editor in front; null when it has none on screen.
    AnnotationCanvasView* frontCanvas();

    FrontOrder<QPointer<AnnotationToolbar>> m_toolbars;
    FrontOrder<QPointer<AnnotationCanvasView>> m_canvases;
    CommandRegistry& m_registry;
    Subscription m_registration;
};

} // namespace tulvo::editorview
