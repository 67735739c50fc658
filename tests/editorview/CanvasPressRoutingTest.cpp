// What a press on the canvas means: leaving, confirming, text boxes, the guard after a field
// closed, and presses handed to the controller.

#include "CanvasInputSupport.h"

namespace tulvo::canvas_input_testing {

class CanvasPressRoutingTest : public CanvasInputFixture {
protected:
    void SetUp() override { addElements({box}); }

    // Opens a new text box with the text tool at an empty spot.
    void openTextBox(Point where = {600, 500})
    {
        controller().setTool(AnnotationTool::text);
        click(where);
    }

    std::vector<AnnotationElement> texts()
    {
        std::vector<AnnotationElement> found;
        for (const AnnotationElement& element : elements())
            if (element.kind.kind() == AnnotationKind::Case::text) found.push_back(element);
        return found;
    }

    AnnotationElement box = makeElement(AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 150}));
};

TEST_F(CanvasPressRoutingTest, ARightClickLeavesThroughTheHostOnly)
{
    press({600, 500}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(sink().presses, 1) << "without a host callback the press is passed on";

    int escapes = 0;
    canvas().onEscape = [&] { ++escapes; };
    press({600, 500}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(sink().presses, 1);
}

TEST_F(CanvasPressRoutingTest, ADoubleClickOnEmptyCanvasConfirms)
{
    int confirms = 0;
    canvas().onConfirm = [&] { ++confirms; };
    controller().setTool(AnnotationTool::select);
    doubleClick({600, 500});
    EXPECT_EQ(confirms, 1);
    // On an element a double click is a press like any other.
    doubleClick({100, 175});
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(controller().selectedID(), box.id);
}

TEST_F(CanvasPressRoutingTest, WithoutAConfirmCallbackADoubleClickIsAPlainPress)
{
    canvas();
    controller().setTool(AnnotationTool::select);
    controller().selectedID = box.id;
    doubleClick({600, 500});
    EXPECT_FALSE(controller().selectedID().has_value());
    EXPECT_EQ(elements().size(), 1u);
}

TEST_F(CanvasPressRoutingTest, APressWithADrawingToolDrawsThroughTheController)
{
    canvas();
    controller().setTool(AnnotationTool::arrow);
    press({500, 400});
    dragTo({650, 450});
    release({650, 450});
    ASSERT_EQ(elements().size(), 2u);
    const AnnotationElement arrow = elements().back();
    EXPECT_EQ(arrow.kind.kind(), AnnotationKind::Case::arrow);
    ASSERT_NE(arrow.geometry.asSegment(), nullptr);
    EXPECT_TRUE(controller().canUndo);
}

TEST_F(CanvasPressRoutingTest, ATextBoxOpensOnReleaseAndPlacesWhatWasTyped)
{
    canvas();
    openTextBox();
    ASSERT_TRUE(canvas().isEditingText());
    EXPECT_EQ(canvas().inlineField()->placeholderText(), QStringLiteral("annotation.text.placeholder"));
    type(QStringLiteral("Hello"));
    fieldKey(Qt::Key_Return);
    EXPECT_FALSE(canvas().isEditingText());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(*texts().front().kind.string(), QStringLiteral("Hello"));
}

TEST_F(CanvasPressRoutingTest, WithCtrlTheTextToolStartsNoTextBox)
{
    canvas();
    controller().setTool(AnnotationTool::text);
    click({600, 500}, Qt::ControlModifier);
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_TRUE(texts().empty());
}

TEST_F(CanvasPressRoutingTest, APressRightAfterAFieldClosedOnlyClosesIt)
{
    canvas();
    openTextBox();
    ASSERT_TRUE(canvas().isEditingText());
    type(QStringLiteral("Note"));
    // The press commits the field; on empty canvas it starts nothing else.
    click({300, 600});
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(texts().size(), 1u);
    // Still within 0.25 s of closing: another empty press starts no second box.
    click({300, 650});
    EXPECT_FALSE(canvas().isEditingText());
    advance(0.3);
    click({300, 700});
    EXPECT_TRUE(canvas().isEditingText());
}

TEST_F(CanvasPressRoutingTest, ARightClickDiscardsAnOpenFieldInsteadOfCommittingIt)
{
    int escapes = 0;
    canvas().onEscape = [&] { ++escapes; };
    openTextBox();
    ASSERT_TRUE(canvas().isEditingText());
    type(QStringLiteral("Draft"));
    press({600, 500}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(canvas().isEditingText());
    // What was typed never reached the document (the host closes the editor).
    for (const AnnotationElement& text : texts()) EXPECT_NE(*text.kind.string(), QStringLiteral("Draft"));
}

TEST_F(CanvasPressRoutingTest, EscapeInAFieldCancelsTheEditAndKeepsTheEditorOpen)
{
    int escapes = 0;
    canvas().onEscape = [&] { ++escapes; };
    openTextBox();
    type(QStringLiteral("Draft"));
    fieldKey(Qt::Key_Escape);
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(texts().empty());
}

TEST_F(CanvasPressRoutingTest, DoubleClickingATextEditsItAndCommitsTheChange)
{
    AnnotationStyle style;
    style.fontSize = 30;
    const AnnotationElement label =
        makeElement(AnnotationKind::text(QStringLiteral("Old")), Geometry::point({500, 500}), style);
    addElements({label});
    canvas();
    controller().setTool(AnnotationTool::select);
    doubleClick({505, 510});
    ASSERT_TRUE(canvas().isEditingText());
    EXPECT_EQ(canvas().inlineField()->toPlainText(), QStringLiteral("Old"));
    QTest::keyClick(canvas().inlineField(), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("New"));
    fieldKey(Qt::Key_Return);
    ASSERT_TRUE(controller().element(label.id));
    EXPECT_EQ(*controller().element(label.id)->kind.string(), QStringLiteral("New"));
}

} // namespace tulvo::canvas_input_testing
