#include "pinwindow/PinnedImageKeyCommands.h"
#include "fakes/KeyLocalizer.h"
#include "pin/PinnedImageContextMenu.h"

#include <QKeySequence>

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace tulvo {

namespace pin_key_commands_test {

using namespace PinnedImageKeyCommands;

// `imageTextSelected`: selecting, and the selection covers some text.
enum class Mode { normal, textEditing, imageTextSelection, imageTextSelected, browsing };
enum class Kind { stillImage, video, text };

PinFacts factsOf(Kind kind, Mode mode)
{
    PinFacts facts;
    facts.isImage = kind != Kind::text;
    facts.isStillImage = kind == Kind::stillImage;
    facts.isText = kind == Kind::text;
    facts.supportsImageText = true;
    facts.isEditingText = mode == Mode::textEditing;
    facts.isSelectingImageText = mode == Mode::imageTextSelection || mode == Mode::imageTextSelected;
    facts.hasImageTextSelection = mode == Mode::imageTextSelected;
    facts.isBrowsing = mode == Mode::browsing;
    return facts;
}

struct Case {
    const char* name;
    Kind kind;
    Mode mode;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    Action action;
    QPointF offset = {};
};

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Super = Qt::MetaModifier;
constexpr auto None = Qt::NoModifier;

// Qt reports what a key types; with Ctrl held a letter types a control character.
const Case kCases[] = {
    {"escapeCloses", Kind::stillImage, Mode::normal, Qt::Key_Escape, None, "\x1b", Action::close},
    {"escapeEndsTextEditing", Kind::text, Mode::textEditing, Qt::Key_Escape, None, "\x1b",
     Action::finishTextEditing},
    {"escapeEndsSelection", Kind::stillImage, Mode::imageTextSelection, Qt::Key_Escape, Shift, "",
     Action::finishImageTextSelection},
    {"deleteCloses", Kind::stillImage, Mode::normal, Qt::Key_Backspace, None, "\b", Action::close},
    {"forwardDeleteCloses", Kind::stillImage, Mode::normal, Qt::Key_Delete, None, "\x7f", Action::close},
    {"deleteGoesToTheEditor", Kind::text, Mode::textEditing, Qt::Key_Backspace, None, "\b", Action::pass},
    {"deleteKeepsSelection", Kind::stillImage, Mode::imageTextSelection, Qt::Key_Delete, None, "",
     Action::pass},
    {"rightMovesOne", Kind::stillImage, Mode::normal, Qt::Key_Right, None, "", Action::move, {1, 0}},
    {"shiftUpMovesTenUp", Kind::stillImage, Mode::normal, Qt::Key_Up, Shift, "", Action::move, {0, -10}},
    {"ctrlDownMovesOne", Kind::stillImage, Mode::normal, Qt::Key_Down, Ctrl, "", Action::move, {0, 1}},
    {"arrowsGoToTheEditor", Kind::text, Mode::textEditing, Qt::Key_Left, None, "", Action::pass},
    {"superHTogglesAll", Kind::text, Mode::textEditing, Qt::Key_H, Super, "h", Action::toggleAllVisibility},
    {"ctrlSuperHIsCtrlH", Kind::stillImage, Mode::normal, Qt::Key_H, Super | Ctrl, "\x08",
     Action::flipHorizontally},
    {"returnEditsText", Kind::text, Mode::normal, Qt::Key_Return, None, "\r", Action::toggleTextEditing},
    {"shiftReturnPasses", Kind::text, Mode::normal, Qt::Key_Return, Shift, "\r", Action::pass},
    {"returnOnImagePasses", Kind::stillImage, Mode::normal, Qt::Key_Return, None, "\r", Action::pass},
    {"plusZoomsIn", Kind::stillImage, Mode::normal, Qt::Key_Plus, Shift, "+", Action::zoomIn},
    {"minusZoomsOut", Kind::video, Mode::normal, Qt::Key_Minus, None, "-", Action::zoomOut},
    {"oneResets", Kind::text, Mode::normal, Qt::Key_1, None, "1", Action::resetZoom},
    {"ctrlOneResets", Kind::stillImage, Mode::normal, Qt::Key_1, Ctrl, "1", Action::resetZoom},
    {"oMakesOpaque", Kind::stillImage, Mode::normal, Qt::Key_O, None, "o", Action::makeOpaque},
    {"sTogglesShadow", Kind::stillImage, Mode::normal, Qt::Key_S, None, "s", Action::toggleShadow},
    {"ctrlSOnTextTogglesShadow", Kind::text, Mode::normal, Qt::Key_S, Ctrl, "\x13", Action::toggleShadow},
    {"ctrlSOnImageWithoutSavingPasses", Kind::stillImage, Mode::normal, Qt::Key_S, Ctrl, "\x13",
     Action::pass},
    {"eSelectsText", Kind::stillImage, Mode::normal, Qt::Key_E, None, "e", Action::toggleImageTextSelection},
    {"eOnVideoPasses", Kind::video, Mode::normal, Qt::Key_E, None, "e", Action::pass},
    {"rRotates", Kind::stillImage, Mode::normal, Qt::Key_R, None, "r", Action::rotate},
    {"capitalRRotates", Kind::stillImage, Mode::normal, Qt::Key_R, Shift, "R", Action::rotate},
    {"rOnVideoPasses", Kind::video, Mode::normal, Qt::Key_R, None, "r", Action::pass},
    {"hFlips", Kind::stillImage, Mode::normal, Qt::Key_H, None, "h", Action::flipHorizontally},
    {"ctrlVFlips", Kind::stillImage, Mode::normal, Qt::Key_V, Ctrl, "\x16", Action::flipVertically},
    {"spaceWithoutPlayerPasses", Kind::video, Mode::normal, Qt::Key_Space, None, " ", Action::pass},
    {"ctrlWCloses", Kind::text, Mode::textEditing, Qt::Key_W, Ctrl, "\x17", Action::close},
    {"ctrlVGoesToTheEditor", Kind::text, Mode::textEditing, Qt::Key_V, Ctrl, "\x16", Action::pass},
    {"ctrlZGoesToTheEditor", Kind::text, Mode::textEditing, Qt::Key_Z, Ctrl | Shift, "\x1a", Action::pass},
    {"ctrlPlusWhileEditing", Kind::text, Mode::textEditing, Qt::Key_Equal, Ctrl, "=", Action::zoomIn},
    {"plainKeysGoToTheEditor", Kind::text, Mode::textEditing, Qt::Key_R, None, "r", Action::pass},
    {"selectionKeepsNormalKeys", Kind::stillImage, Mode::imageTextSelection, Qt::Key_R, None, "r",
     Action::rotate},
    {"browsingTakesNothing", Kind::text, Mode::browsing, Qt::Key_Escape, None, "\x1b", Action::pass},
    {"unknownCtrlKeyPasses", Kind::stillImage, Mode::normal, Qt::Key_Q, Ctrl, "\x11", Action::pass},
    {"altKeyPasses", Kind::stillImage, Mode::normal, Qt::Key_R, Qt::AltModifier, "r", Action::pass},
    // Ctrl+C: the selected text of the image while there is some, else the pin itself.
    {"ctrlCCopiesSelectedText", Kind::stillImage, Mode::imageTextSelected, Qt::Key_C, Ctrl, "\x03",
     Action::copyImageTextSelection},
    {"ctrlCWithoutSelectedTextCopiesThePin", Kind::stillImage, Mode::imageTextSelection, Qt::Key_C, Ctrl,
     "\x03", Action::copy},
    {"ctrlCCopiesThePin", Kind::stillImage, Mode::normal, Qt::Key_C, Ctrl, "\x03", Action::copy},
    {"ctrlShiftCCopiesToo", Kind::video, Mode::normal, Qt::Key_C, Ctrl | Shift, "\x03", Action::copy},
    {"ctrlCCopiesAReadOnlyText", Kind::text, Mode::normal, Qt::Key_C, Ctrl, "\x03", Action::copy},
    {"ctrlCGoesToTheEditor", Kind::text, Mode::textEditing, Qt::Key_C, Ctrl, "\x03", Action::pass},
    {"plainCPasses", Kind::stillImage, Mode::imageTextSelected, Qt::Key_C, None, "c", Action::pass},
    // Translation is not offered: its keys pass.
    {"tPasses", Kind::stillImage, Mode::normal, Qt::Key_T, None, "t", Action::pass},
    {"shiftTPasses", Kind::stillImage, Mode::normal, Qt::Key_T, Shift, "T", Action::pass},
    {"ctrlTPasses", Kind::stillImage, Mode::normal, Qt::Key_T, Ctrl, "\x14", Action::pass},
    // Space plays and pauses a video only; a still image has nothing to preview.
    {"spaceOnStillImagePasses", Kind::stillImage, Mode::normal, Qt::Key_Space, None, " ", Action::pass},
    {"ctrlSpaceOnStillImagePasses", Kind::stillImage, Mode::normal, Qt::Key_Space, Ctrl, " ", Action::pass},
};

TEST(PinnedImageKeyCommandsTest, KeyByKindAndMode)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            route({c.key, c.modifiers, QString::fromLatin1(c.text)}, factsOf(c.kind, c.mode));
        EXPECT_EQ(static_cast<int>(outcome.action), static_cast<int>(c.action));
        EXPECT_EQ(outcome.offset, c.offset);
    }
}

TEST(PinnedImageKeyCommandsTest, SavingAndPlayingAnswerOnlyWhereOffered)
{
    PinFacts facts = factsOf(Kind::stillImage, Mode::normal);
    facts.canSave = true;
    EXPECT_EQ(route({Qt::Key_S, Ctrl, "\x13"}, facts).action, Action::save);
    EXPECT_EQ(route({Qt::Key_S, Ctrl | Shift, "\x13"}, facts).action, Action::save);
    // Plain S stays the shadow, saving or not.
    EXPECT_EQ(route({Qt::Key_S, None, "s"}, facts).action, Action::toggleShadow);
    facts = factsOf(Kind::video, Mode::normal);
    facts.canSave = true;
    EXPECT_EQ(route({Qt::Key_S, Ctrl, "\x13"}, facts).action, Action::save);
    facts = factsOf(Kind::video, Mode::normal);
    facts.hasVideoPlayer = true;
    EXPECT_EQ(route({Qt::Key_Space, None, " "}, facts).action, Action::toggleVideoPlayback);
    PinFacts unsupported = factsOf(Kind::stillImage, Mode::normal);
    unsupported.supportsImageText = false;
    EXPECT_EQ(route({Qt::Key_E, None, "e"}, unsupported).action, Action::pass);
    // Return marks a still image up where that is offered; Shift+Return never does.
    PinFacts editable = factsOf(Kind::stillImage, Mode::normal);
    editable.canEditImage = true;
    EXPECT_EQ(route({Qt::Key_Return, None, "\r"}, editable).action, Action::beginImageEditing);
    EXPECT_EQ(route({Qt::Key_Return, Shift, "\r"}, editable).action, Action::pass);
}

TEST(PinnedImageKeyCommandsTest, TTranslatesOnlyAnEditableImageWhileAnEngineCanBeUsed)
{
    struct Example {
        const char* name;
        bool canEditImage;
        bool canTranslate;
        Mode mode;
        Action expected;
    };
    const Example examples[] = {
        {"offered", true, true, Mode::normal, Action::translate},
        {"noEngine", true, false, Mode::normal, Action::pass},
        {"notEditable", false, true, Mode::normal, Action::pass},
        {"browsing", true, true, Mode::browsing, Action::pass},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        PinFacts facts = factsOf(Kind::stillImage, example.mode);
        facts.canEditImage = example.canEditImage;
        facts.canTranslate = example.canTranslate;
        // T, Shift+T (the menu's shortcut) and Ctrl+T alike.
        EXPECT_EQ(route({Qt::Key_T, None, "t"}, facts).action, example.expected);
        EXPECT_EQ(route({Qt::Key_T, Shift, "T"}, facts).action, example.expected);
        EXPECT_EQ(route({Qt::Key_T, Ctrl, "\x14"}, facts).action, example.expected);
    }
}

// The key a menu entry shows beside its title does what the entry does, in every kind of pin.
TEST(PinnedImageKeyCommandsTest, TheMenuShowsTheKeysThatDoItsEntries)
{
    using MenuAction = PinnedImageContextMenu::Action;
    const std::map<MenuAction, Action> sameAction = {
        {MenuAction::editAnnotation, Action::beginImageEditing},
        {MenuAction::saveToFile, Action::save},
        {MenuAction::toggleTextEditing, Action::toggleTextEditing},
        {MenuAction::toggleImageTextSelection, Action::toggleImageTextSelection},
        {MenuAction::translate, Action::translate},
        {MenuAction::close, Action::close},
        {MenuAction::hideAll, Action::toggleAllVisibility},
        {MenuAction::toggleShadow, Action::toggleShadow},
        {MenuAction::zoomIn, Action::zoomIn},
        {MenuAction::zoomOut, Action::zoomOut},
        {MenuAction::resetZoom, Action::resetZoom},
        {MenuAction::rotate90DegreesClockwise, Action::rotate},
        {MenuAction::flipHorizontally, Action::flipHorizontally},
        {MenuAction::flipVertically, Action::flipVertically},
    };
    struct Pin {
        const char* name;
        PinnedImageContextMenu::Options options;
        PinFacts facts;
    };
    PinFacts stillImage = factsOf(Kind::stillImage, Mode::normal);
    stillImage.canEditImage = true;
    stillImage.canTranslate = true;
    stillImage.canSave = true;
    PinFacts selecting = stillImage;
    selecting.isSelectingImageText = true;
    const Pin pins[] = {
        {"still image",
         {.allowsImageTransforms = true,
          .allowsImageTextSelection = true,
          .allowsAnnotationEditing = true,
          .allowsSaveToFile = true,
          .allowsTranslation = true},
         stillImage},
        {"still image selecting text",
         {.allowsImageTransforms = true,
          .allowsImageTextSelection = true,
          .allowsAnnotationEditing = true,
          .allowsSaveToFile = true,
          .allowsTranslation = true,
          .isSelectingImageText = true},
         selecting},
        {"text", {.allowsTextEditing = true}, factsOf(Kind::text, Mode::normal)},
    };
    for (const Pin& pin : pins) {
        for (const auto& item : PinnedImageContextMenu::items(pin.options, KeyLocalizer())) {
            const auto shown = PinnedImageContextMenuPresentation::shownShortcut(item);
            if (!shown) continue;
            SCOPED_TRACE(std::string(pin.name) + ": " + item.title.toStdString() + " [" +
                         shown->toStdString() + "]");
            // The menu names the keys as the desktop does; Qt names Super "Meta".
            QString portable = *shown;
            portable.replace(u"Super+"_qs, u"Meta+"_qs);
            const QKeySequence sequence(portable == u"Esc"_qs ? u"Escape"_qs : portable);
            ASSERT_EQ(sequence.count(), 1);
            const QKeyCombination combination = sequence[0];
            const int key = int(combination.key());
            const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
            // What the key types as Qt reports it: a letter in its case, a control character with Ctrl.
            QString text;
            if (modifiers.testFlag(Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
                text = QChar(key - Qt::Key_A + 1);
            else if (key >= 0x20 && key < 0x7f)
                text = modifiers.testFlag(Qt::ShiftModifier) ? QChar(key) : QChar(key).toLower();
            ASSERT_TRUE(sameAction.contains(item.action));
            // While text is selected in the image, Esc ends the selection before it closes.
            const Action expected = item.action == MenuAction::close && pin.facts.isSelectingImageText
                                        ? Action::finishImageTextSelection
                                        : sameAction.at(item.action);
            EXPECT_EQ(route({key, modifiers, text}, pin.facts).action, expected);
        }
    }
}

} // namespace pin_key_commands_test

} // namespace tulvo
