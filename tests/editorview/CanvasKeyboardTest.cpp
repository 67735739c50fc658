// The canvas's keys: tool letters, Escape, nudging, Space-held panning and the clipboard commands.

#include "CanvasInputSupport.h"

#include "fakes/TestMedia.h"

namespace tulvo::canvas_input_testing {

using CanvasKeyboardTest = CanvasInputFixture;

TEST_F(CanvasKeyboardTest, EachToolLetterChoosesItsTool)
{
    struct Case {
        Qt::Key key;
        AnnotationTool tool;
    };
    const Case cases[] = {
        {Qt::Key_V, AnnotationTool::select},    {Qt::Key_A, AnnotationTool::arrow},
        {Qt::Key_L, AnnotationTool::line},      {Qt::Key_R, AnnotationTool::rectangle},
        {Qt::Key_O, AnnotationTool::ellipse},   {Qt::Key_P, AnnotationTool::freehand},
        {Qt::Key_T, AnnotationTool::text},      {Qt::Key_N, AnnotationTool::stepBadge},
        {Qt::Key_W, AnnotationTool::watermark}, {Qt::Key_M, AnnotationTool::mosaic},
        {Qt::Key_B, AnnotationTool::blur},      {Qt::Key_G, AnnotationTool::magnifier},
        {Qt::Key_S, AnnotationTool::spotlight}, {Qt::Key_C, AnnotationTool::crop},
    };
    canvas();
    for (const Case& c : cases) {
        // Start from another tool each time, so every letter has to change it.
        controller().setTool(c.tool == AnnotationTool::select ? AnnotationTool::arrow
                                                              : AnnotationTool::select);
        const QString letter = QString(QChar(u'a' + (c.key - Qt::Key_A)));
        EXPECT_TRUE(key(c.key, Qt::NoModifier, letter)) << letter.toStdString();
        EXPECT_EQ(controller().tool(), c.tool) << letter.toStdString();
        // Shift does not change the tool a letter picks.
        controller().setTool(c.tool == AnnotationTool::select ? AnnotationTool::arrow
                                                              : AnnotationTool::select);
        EXPECT_TRUE(key(c.key, Qt::ShiftModifier, letter.toUpper())) << letter.toStdString();
        EXPECT_EQ(controller().tool(), c.tool) << "Shift+" << letter.toStdString();
    }
}

TEST_F(CanvasKeyboardTest, KeysWithoutAToolOrWithModifiersArePassedOn)
{
    canvas();
    controller().setTool(AnnotationTool::rectangle);
    EXPECT_FALSE(key(Qt::Key_H, Qt::NoModifier, QStringLiteral("h")));
    EXPECT_FALSE(key(Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
    EXPECT_FALSE(key(Qt::Key_V, Qt::AltModifier, QStringLiteral("v")));
    EXPECT_FALSE(key(Qt::Key_V, Qt::MetaModifier, QStringLiteral("v")));
    EXPECT_EQ(controller().tool(), AnnotationTool::rectangle);
}

TEST_F(CanvasKeyboardTest, TheCropLetterIsPassedOnWhereCroppingIsNotOffered)
{
    controller().allowsCropTool = false;
    controller().setTool(AnnotationTool::arrow);
    EXPECT_FALSE(key(Qt::Key_C, Qt::NoModifier, QStringLiteral("c")));
    EXPECT_EQ(controller().tool(), AnnotationTool::arrow);
}

TEST_F(CanvasKeyboardTest, EToggleOCROnlyWhereSupportedAndNeverWithShift)
{
    canvas();
    controller().setTool(AnnotationTool::arrow);
    EXPECT_FALSE(key(Qt::Key_E, Qt::NoModifier, QStringLiteral("e")));
    EXPECT_FALSE(controller().ocrMode);
    controller().supportsOCR = true;
    EXPECT_FALSE(key(Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E")));
    EXPECT_FALSE(controller().ocrMode);
    EXPECT_TRUE(key(Qt::Key_E, Qt::NoModifier, QStringLiteral("e")));
    EXPECT_TRUE(controller().ocrMode);
}

class CanvasEscapeTest : public CanvasInputFixture {
protected:
    void SetUp() override { addElements({box}); }
    AnnotationElement box = makeElement(AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 150}));
};

TEST_F(CanvasEscapeTest, WithAHostCallbackEscapeLeavesEvenWithASelection)
{
    int escapes = 0;
    canvas().onEscape = [&] { ++escapes; };
    controller().selectedID = box.id;
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(controller().selectedID(), box.id);
}

TEST_F(CanvasEscapeTest, WithoutAHostCallbackEscapeClearsTheSelectionThenIsPassedOn)
{
    canvas();
    controller().selectedID = box.id;
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(controller().selectedID().has_value());
    EXPECT_FALSE(key(Qt::Key_Escape));
}

TEST_F(CanvasEscapeTest, ArrowsNudgeTheSelectionByOnePixelOrTenWithShift)
{
    canvas();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Point origin;
    };
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {101, 100}},
        {Qt::Key_Down, Qt::ShiftModifier, {101, 110}},
        {Qt::Key_Left, Qt::AltModifier, {100, 110}},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::MetaModifier, {100, 100}},
    };
    controller().selectedID = box.id;
    for (const Case& c : cases) {
        EXPECT_TRUE(key(c.key, c.modifiers));
        ASSERT_TRUE(controller().element(box.id));
        EXPECT_EQ(controller().element(box.id)->geometry.asRect()->origin, c.origin);
    }
    controller().clearSelection();
    EXPECT_FALSE(key(Qt::Key_Right));
}

TEST_F(CanvasEscapeTest, SpaceHeldTurnsPanningOnOnceAndItsReleaseTurnsItOff)
{
    canvas();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&canvas(), &down);
    EXPECT_TRUE(controller().spacePanActive);
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&canvas(), &repeat);
    EXPECT_TRUE(controller().spacePanActive);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&canvas(), &up);
    EXPECT_FALSE(controller().spacePanActive);
}

TEST_F(CanvasEscapeTest, ASpaceHeldPressMovesTheSelectionWhereverItLands)
{
    canvas();
    controller().selectedID = box.id;
    controller().spacePanActive = true;
    // Far from the rectangle.
    press({800, 600});
    dragTo({830, 640});
    release({830, 640});
    ASSERT_TRUE(controller().element(box.id));
    EXPECT_EQ(controller().element(box.id)->geometry.asRect()->origin, (Point{130, 140}));
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(CanvasEscapeTest, CtrlCopiesCutsAndPastesElements)
{
    canvas();
    EXPECT_FALSE(key(Qt::Key_X, Qt::ControlModifier)) << "nothing selected: nothing to cut";
    EXPECT_EQ(elements().size(), 1u);

    controller().selectedID = box.id;
    EXPECT_TRUE(key(Qt::Key_X, Qt::ControlModifier));
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements().front().kind, box.kind);
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(elements().size(), 1u);
}

TEST_F(CanvasEscapeTest, CtrlVPastesAPictureCopiedElsewhere)
{
    canvas();
    controller().selectedID = box.id;
    EXPECT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    // Something else was copied since: the picture wins over the copied rectangle.
    clipboard.image = test_media::encodedImage(40, 30, "PNG");
    clipboard.externalChange();
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(elements().size(), 2u);
    const AnnotationElement pasted = elements().back();
    ASSERT_NE(pasted.kind.imagePayload(), nullptr);
    EXPECT_EQ(pasted.kind.imagePayload()->pixelSize(), (Size{40, 30}));

    // Nothing to paste at all: passed on.
    clipboard.image.reset();
    editor::AnnotationElementClipboard emptyClipboard;
    elementClipboard = emptyClipboard;
    EXPECT_FALSE(key(Qt::Key_V, Qt::ControlModifier));
}

// The layer moves, select all, duplicate and delete, with the keys that alias them.
TEST_F(CanvasEscapeTest, CtrlKeysLayerDuplicateSelectAndDeleteTheSelection)
{
    const AnnotationElement top =
        makeElement(AnnotationKind::rectangle(), Geometry::rect({300, 300, 50, 50}));
    const AnnotationElement middle = makeElement(AnnotationKind::ellipse(), Geometry::rect({10, 10, 50, 50}));
    addElements({middle, top});
    const auto order = [this] {
        std::vector<QUuid> ids;
        for (const AnnotationElement& element : elements())
            ids.push_back(element.id);
        return ids;
    };
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<QUuid> expected;
    };
    const Case cases[] = {
        {"Ctrl+] brings forward", Qt::Key_BracketRight, Qt::ControlModifier, {middle.id, box.id, top.id}},
        {"Ctrl+Down sends backward", Qt::Key_Down, Qt::ControlModifier, {box.id, middle.id, top.id}},
        {"Ctrl+Shift+} brings to the front",
         Qt::Key_BraceRight,
         Qt::ControlModifier | Qt::ShiftModifier,
         {middle.id, top.id, box.id}},
        {"Ctrl+[ sends backward", Qt::Key_BracketLeft, Qt::ControlModifier, {middle.id, box.id, top.id}},
        {"Ctrl+Shift+Down sends to the back",
         Qt::Key_Down,
         Qt::ControlModifier | Qt::ShiftModifier,
         {box.id, middle.id, top.id}},
        {"Ctrl+Alt+Up brings forward",
         Qt::Key_Up,
         Qt::ControlModifier | Qt::AltModifier,
         {middle.id, box.id, top.id}},
    };
    canvas();
    controller().selectedID = box.id;
    for (const Case& c : cases) {
        EXPECT_TRUE(key(c.key, c.modifiers)) << c.name;
        EXPECT_EQ(order(), c.expected) << c.name;
    }

    EXPECT_TRUE(key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier)) << "Shift makes no other command";
    ASSERT_EQ(elements().size(), 4u);
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(controller().allSelectedIDs().size(), 4u);
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(elements().size(), 4u);
    controller().clearSelection();
    controller().selectedID = box.id;
    EXPECT_TRUE(key(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_EQ(elements().size(), 3u);
}

TEST_F(CanvasEscapeTest, CtrlKeysOfNoElementCommandAreLeftToTheWindow)
{
    canvas();
    // With nothing selected the arrows are not the layer moves; the brackets still are.
    EXPECT_FALSE(key(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_TRUE(key(Qt::Key_BracketRight, Qt::ControlModifier));
    // The finishing commands' keys are heard by the toolbar at the window.
    EXPECT_FALSE(key(Qt::Key_S, Qt::ControlModifier));
    EXPECT_FALSE(key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_FALSE(key(Qt::Key_Backspace, Qt::ControlModifier));
}

TEST_F(CanvasEscapeTest, WithoutTheEditorsCommandsItsCtrlKeysAndDeletePass)
{
    canvas().setCommands(nullptr);
    controller().selectedID = box.id;
    for (const int code : {Qt::Key_Z, Qt::Key_A, Qt::Key_D, Qt::Key_X, Qt::Key_BracketRight})
        EXPECT_FALSE(key(code, Qt::ControlModifier)) << code;
    EXPECT_FALSE(key(Qt::Key_Delete));
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_EQ(controller().allSelectedIDs().size(), 1u);
}

} // namespace tulvo::canvas_input_testing
