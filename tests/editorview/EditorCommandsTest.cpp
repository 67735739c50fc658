// The editor's commands: which exist, their keys, and which editor they act on while two are up.

#include "editorview/EditorCommands.h"

#include "editor/EditorFixture.h"
#include "editor/EditorTestElements.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommandsRig.h"
#include "fakes/ShippedLocalization.h"
#include "widgets/ToolbarTestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>

namespace tulvo::editor_commands_testing {

using annotation::AnnotationTool;
using namespace tulvo::editorview;
using editor_testing::EditorFixture;
using editorview_testing::EditorCommandsRig;

struct KeyCase {
    AnnotationTool tool;
    const char* key;
};

const KeyCase kToolKeys[] = {
    {AnnotationTool::select, "V"},    {AnnotationTool::arrow, "A"},     {AnnotationTool::line, "L"},
    {AnnotationTool::rectangle, "R"}, {AnnotationTool::ellipse, "O"},   {AnnotationTool::freehand, "P"},
    {AnnotationTool::text, "T"},      {AnnotationTool::stepBadge, "N"}, {AnnotationTool::watermark, "W"},
    {AnnotationTool::mosaic, "M"},    {AnnotationTool::blur, "B"},      {AnnotationTool::magnifier, "G"},
    {AnnotationTool::spotlight, "S"}, {AnnotationTool::crop, "C"},
};

TEST(EditorCommands, EveryToolButTheHighlighterIsACommandWithItsOwnLetter)
{
    EditorCommandsRig rig;
    std::set<QString> keys;
    for (const KeyCase& expected : kToolKeys) {
        SCOPED_TRACE(rawName(expected.tool).toStdString());
        const QString id = EditorCommands::toolCommandId(expected.tool);
        EXPECT_EQ(EditorCommands::toolOfCommand(id), expected.tool);
        const Command* command = rig.registry.find(id);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->scope, CommandScope::editor);
        EXPECT_EQ(command->feature, Feature::annotation);
        EXPECT_EQ(command->defaultShortcut, QString::fromLatin1(expected.key));
        EXPECT_EQ(EditorCommands::shortcutHint(*command), QStringLiteral(" (%1)").arg(expected.key));
        EXPECT_TRUE(keys.insert(command->defaultShortcut).second) << "two tools share a key";
        EXPECT_EQ(rig.registry.forShortcut(CommandScope::editor, command->defaultShortcut), command);
    }
    EXPECT_FALSE(rig.registry.contains(EditorCommands::toolCommandId(AnnotationTool::highlighter)));
    EXPECT_EQ(EditorCommands::toolOfCommand(u"editor.save"), std::nullopt);
    EXPECT_EQ(EditorCommands::toolOfCommand(u"editor.tool.nothing"), std::nullopt);
}

TEST(EditorCommands, ThePinExistsOnlyWhilePinningRunsAndAllEndWithTheEditor)
{
    CommandRegistry registry;
    {
        EditorCommands commands(registry, true);
        EXPECT_TRUE(registry.contains(EditorCommandIds::save));
        EXPECT_FALSE(registry.contains(EditorCommandIds::pin));
    }
    EXPECT_TRUE(registry.all().empty());
    const Subscription pinning = registry.provide(Feature::pinning);
    EditorCommands commands(registry, true);
    const Command* pin = registry.find(EditorCommandIds::pin);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->feature, Feature::pinning);
    EXPECT_EQ(pin->defaultShortcut, QStringLiteral("Ctrl+P"));
}

// A host that reads no text offers no OCR mode: nothing shows it and E passes through.
TEST(EditorCommands, TheOCRModeExistsOnlyWhereTheHostReadsText)
{
    CommandRegistry registry;
    {
        EditorCommands commands(registry, false);
        EXPECT_FALSE(registry.contains(EditorCommandIds::ocr));
        EXPECT_EQ(registry.forShortcut(CommandScope::editor, u"E"), nullptr);
        EXPECT_TRUE(registry.contains(EditorCommands::toolCommandId(annotation::AnnotationTool::arrow)));
    }
    EditorCommands commands(registry, true);
    const Command* ocr = registry.find(EditorCommandIds::ocr);
    ASSERT_NE(ocr, nullptr);
    EXPECT_EQ(ocr->defaultShortcut, u"E"_qs);
}

TEST(EditorCommands, AKeyPressIsNamedAsTheCommandsNameTheirKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    const Case cases[] = {
        {Qt::Key_R, Qt::NoModifier, "R"},
        {Qt::Key_R, Qt::ShiftModifier, "Shift+R"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
        {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_Control, Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(EditorCommands::shortcutText(event), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(EditorCommands, AKeyOnTheCanvasIsNamedAsTheElementCommandsNameTheirKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    const Case cases[] = {
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, "Ctrl+A"},
        {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+]"},
        {Qt::Key_BraceLeft, Qt::ControlModifier, "Ctrl+["},
        {Qt::Key_Up, Qt::ControlModifier, "Ctrl+]"},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+["},
        {Qt::Key_Backspace, Qt::NoModifier, "Del"},
        {Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier, "Del"},
        {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
        {Qt::Key_Z, Qt::NoModifier, ""},
        {Qt::Key_Up, Qt::NoModifier, ""},
        {Qt::Key_Control, Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(EditorCommands::elementKeyText(event), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(EditorCommands, EveryEditorCommandHasItsOwnKeyAndAnEnglishLabel)
{
    EditorCommandsRig rig(true);
    const auto english = testing::shippedLocalization();
    std::set<QString> keys;
    for (const Command* command : rig.registry.inScope(CommandScope::editor)) {
        SCOPED_TRACE(command->id.toStdString());
        EXPECT_NE(english->string(command->labelKey), command->labelKey);
        if (!command->defaultShortcut.isEmpty()) {
            EXPECT_TRUE(keys.insert(command->defaultShortcut).second) << "two commands share a key";
        }
        EXPECT_FALSE(command->isEnabled()) << "no editor on screen";
    }
    for (const char16_t* id :
         {EditorCommandIds::undo, EditorCommandIds::redo, EditorCommandIds::selectAll,
          EditorCommandIds::duplicate, EditorCommandIds::copyElement, EditorCommandIds::cutElement,
          EditorCommandIds::paste, EditorCommandIds::deleteElement, EditorCommandIds::bringForward,
          EditorCommandIds::sendBackward, EditorCommandIds::bringToFront, EditorCommandIds::sendToBack})
        EXPECT_TRUE(rig.registry.contains(id)) << QString::fromUtf16(id).toStdString();
}

// Two editors on screen: a window's and one marking a region up in place.
class TwoEditors : public ::testing::Test {
protected:
    TwoEditors() { (void)testing::widgetApplication(); }

    struct Editor : EditorFixture {
        using EditorFixture::controller;

        Editor(EditorCommands& commands, std::vector<QString>& log, const char* name)
        {
            toolbar = std::make_unique<AnnotationToolbar>(
                controller(), ToolbarContext{.mainQueue = mainQueue, .commands = &commands});
            toolbar->onFinish = [&log, name](AnnotationAction action) {
                const char* done = action == AnnotationAction::copy   ? "copy"
                                   : action == AnnotationAction::save ? "save"
                                                                      : "pin";
                log.push_back(QString::fromLatin1(name) + u':' + QString::fromLatin1(done));
            };
            toolbar->onCancel = [&log, name] {
                log.push_back(QString::fromLatin1(name) + QStringLiteral(":cancel"));
            };
        }
        void TestBody() override {}
        std::unique_ptr<AnnotationToolbar> toolbar;
    };

    bool press(Editor& editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return rig.commands.triggerKey(editor.controller(), event);
    }

    EditorCommandsRig rig;
    std::vector<QString> log;
};

TEST_F(TwoEditors, WithNoEditorOnScreenNoCommandIsEnabled)
{
    for (const Command* command : rig.registry.inScope(CommandScope::editor)) {
        EXPECT_FALSE(command->isEnabled()) << command->id.toStdString();
        EXPECT_FALSE(rig.registry.trigger(command->id)) << command->id.toStdString();
    }
}

TEST_F(TwoEditors, AKeyActsOnTheEditorItWasPressedInAndBringsItToTheFront)
{
    Editor window(rig.commands, log, "window");
    Editor inPlace(rig.commands, log, "inPlace");
    EXPECT_EQ(rig.commands.front(), inPlace.toolbar.get()) << "the one opened last";

    ASSERT_TRUE(press(window, Qt::Key_R));
    EXPECT_EQ(window.controller().tool(), AnnotationTool::rectangle);
    EXPECT_NE(inPlace.controller().tool(), AnnotationTool::rectangle);
    EXPECT_EQ(rig.commands.front(), window.toolbar.get());
    // A command run without a key acts on the editor in front.
    ASSERT_TRUE(rig.registry.trigger(EditorCommands::toolCommandId(AnnotationTool::arrow)));
    EXPECT_EQ(window.controller().tool(), AnnotationTool::arrow);
    EXPECT_TRUE(rig.registry.find(EditorCommands::toolCommandId(AnnotationTool::arrow))->isChecked());

    ASSERT_TRUE(press(inPlace, Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(press(window, Qt::Key_Return));
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("inPlace:save"), QStringLiteral("window:copy")}));

    // The one in front goes: the other is in front again.
    window.toolbar.reset();
    EXPECT_EQ(rig.commands.front(), inPlace.toolbar.get());
    ASSERT_TRUE(rig.registry.trigger(EditorCommandIds::cancel));
    EXPECT_EQ(log.back(), QStringLiteral("inPlace:cancel"));
}

TEST_F(TwoEditors, AnElementCommandActsOnTheEditorInFront)
{
    Editor window(rig.commands, log, "window");
    Editor inPlace(rig.commands, log, "inPlace");
    for (Editor* editor : {&window, &inPlace})
        editor->controller().document.modify([](annotation::AnnotationDocument& document) {
            document.elements.push_back(editor_testing::rectangleElement({10, 10, 40, 30}));
        });
    const Command* copy = rig.registry.find(EditorCommandIds::copyElement);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled()) << "nothing selected to copy";

    ASSERT_TRUE(rig.registry.trigger(EditorCommandIds::selectAll));
    EXPECT_EQ(inPlace.controller().allSelectedIDs().size(), 1u);
    EXPECT_TRUE(window.controller().allSelectedIDs().empty());
    EXPECT_TRUE(copy->isEnabled());
    ASSERT_TRUE(rig.registry.trigger(EditorCommandIds::deleteElement));
    EXPECT_TRUE(inPlace.controller().document->elements.empty());
    EXPECT_EQ(window.controller().document->elements.size(), 1u);
    ASSERT_TRUE(rig.registry.trigger(EditorCommandIds::undo));
    EXPECT_EQ(inPlace.controller().document->elements.size(), 1u);
    // The paste puts a picture on a canvas: without one on screen it cannot run.
    EXPECT_FALSE(rig.registry.find(EditorCommandIds::paste)->isEnabled());
}

TEST_F(TwoEditors, AKeyWhoseCommandCannotRunNowPassesOn)
{
    Editor editor(rig.commands, log, "editor");
    editor.controller().setTool(AnnotationTool::select);
    // In place: no crop tool, no OCR.
    editor.controller().allowsCropTool = false;
    editor.controller().supportsOCR = false;
    EXPECT_FALSE(press(editor, Qt::Key_C));
    EXPECT_FALSE(press(editor, Qt::Key_E));
    // Keys of no command, Shift on a key that is not a tool's, Ctrl on a tool letter.
    EXPECT_FALSE(press(editor, Qt::Key_H));
    EXPECT_FALSE(press(editor, Qt::Key_Return, Qt::ShiftModifier));
    EXPECT_FALSE(press(editor, Qt::Key_R, Qt::ControlModifier));
    EXPECT_EQ(editor.controller().tool(), AnnotationTool::select);
    EXPECT_TRUE(log.empty());
    // The sentinel: Shift on a tool letter still chooses the tool.
    EXPECT_TRUE(press(editor, Qt::Key_R, Qt::ShiftModifier));
    EXPECT_EQ(editor.controller().tool(), AnnotationTool::rectangle);
}

} // namespace tulvo::editor_commands_testing
