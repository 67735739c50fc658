// The process-wide element clipboard and the editor's copy, cut and paste.

#include "EditorFixture.h"
#include "EditorTestElements.h"

#include <QBuffer>

namespace tulvo::editor_testing {

namespace element_clipboard_test {

QByteArray pngBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plainImage(8, 8).save(&buffer, "PNG");
    return bytes;
}

} // namespace element_clipboard_test

using ElementClipboardTest = EditorFixture;

TEST_F(ElementClipboardTest, ChoosesByWhatWasCopiedLast)
{
    using Choice = editor::AnnotationElementClipboard::Choice;
    struct Case {
        const char* name;
        bool copiedElement;
        bool copiedElsewhereSince;
        bool imageOnClipboard;
        Choice expected;
    };
    const std::vector<Case> cases = {
        {"nothing copied, no image", false, false, false, Choice::nothing},
        {"nothing copied, an image", false, false, true, Choice::systemImage},
        {"an element copied last", true, false, false, Choice::elements},
        {"an element copied last, an older image", true, false, true, Choice::elements},
        {"an image copied after the element", true, true, true, Choice::systemImage},
        {"text copied after the element", true, true, false, Choice::elements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditorClipboard desktop;
        editor::AnnotationElementClipboard copied;
        if (c.imageOnClipboard) desktop.image = element_clipboard_test::pngBytes();
        if (c.copiedElement) copied.copy({arrowElement({0, 0}, {5, 5})}, desktop);
        if (c.copiedElsewhereSince) desktop.externalChange();
        EXPECT_EQ(copied.choice(desktop), c.expected);
    }
}

TEST_F(ElementClipboardTest, EachTakeMovesTheCopiesOnWithFreshIds)
{
    const AnnotationElement original = arrowElement({10, 20}, {30, 40});
    elementClipboard.copy({original}, clipboard);
    std::set<QUuid> ids{original.id};
    for (int take = 1; take <= 3; ++take) {
        const std::vector<AnnotationElement> taken = elementClipboard.take({16, 16});
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].geometry.asSegment()->from, (Point{10.0 + 16 * take, 20.0 + 16 * take}));
        EXPECT_TRUE(ids.insert(taken[0].id).second) << "take " << take << " repeated an id";
    }
}

TEST_F(ElementClipboardTest, CopyingNothingKeepsWhatWasCopied)
{
    elementClipboard.copy({arrowElement({0, 0}, {5, 5})}, clipboard);
    clipboard.externalChange();
    elementClipboard.copy({}, clipboard);
    EXPECT_FALSE(elementClipboard.isEmpty());
    // The change count of the earlier copy still stands: something else was copied since.
    clipboard.image = element_clipboard_test::pngBytes();
    EXPECT_EQ(elementClipboard.choice(clipboard), editor::AnnotationElementClipboard::Choice::systemImage);
}

TEST_F(ElementClipboardTest, TranslatedMovesGeometryLeaderTipAndBendsButKeepsTheId)
{
    AnnotationElement callout = textElement(QStringLiteral("Here"), {50, 60});
    callout.style.leaderTip = Point{10, 10};
    callout.style.midPoints = std::vector<Point>{{20, 30}};
    const AnnotationElement moved = editor::AnnotationElementClipboard::translated(callout, {5, -5});
    EXPECT_EQ(moved.id, callout.id);
    EXPECT_EQ(*moved.geometry.asPoint(), (Point{55, 55}));
    EXPECT_EQ(moved.style.leaderTip, (Point{15, 5}));
    EXPECT_EQ(moved.style.midPoints, (std::vector<Point>{{25, 25}}));

    const AnnotationElement plain = rectangleElement({{0, 0}, {10, 10}});
    const AnnotationElement movedPlain = editor::AnnotationElementClipboard::translated(plain, {5, -5});
    EXPECT_FALSE(movedPlain.style.leaderTip.has_value());
    EXPECT_FALSE(movedPlain.style.midPoints.has_value());
}

using CopyPasteTest = EditorFixture;

TEST_F(CopyPasteTest, ThreePastesLandFurtherOnEachAsItsOwnUndoStep)
{
    elements = {bentArrowElement()};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    ASSERT_TRUE(editor.copySelected());
    EXPECT_EQ(changes, 0);

    for (int paste = 1; paste <= 3; ++paste) {
        ASSERT_TRUE(editor.pasteElement());
        const AnnotationElement& pasted = editor.document->elements.back();
        const double by = 16.0 * paste;
        EXPECT_EQ(pasted.geometry.asSegment()->from, (Point{100 + by, 100 + by}));
        EXPECT_EQ(pasted.style.midPoints, (std::vector<Point>{{150 + by, 60 + by}, {250 + by, 140 + by}}));
        EXPECT_EQ(editor.selectedID(), pasted.id);
    }
    const std::vector<QUuid> ids = idsOf(editor.document->elements);
    EXPECT_EQ(std::set<QUuid>(ids.begin(), ids.end()).size(), 4u);
    EXPECT_EQ(changes, 3);

    for (int undo = 3; undo >= 1; --undo) {
        editor.performUndo();
        EXPECT_EQ(editor.document->elements.size(), std::size_t(undo));
    }
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(CopyPasteTest, CutCopiesThePrimaryButDeletesTheWholeSelection)
{
    elements = {arrowElement({0, 0}, {10, 10}), rectangleElement({{5, 5}, {10, 10}}),
                rectangleElement({{50, 50}, {10, 10}}), arrowElement({70, 70}, {90, 90})};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{elements[0].id, elements[1].id};
    editor.selectedID = elements[2].id;
    ASSERT_TRUE(editor.cutSelected());
    EXPECT_EQ(idsOf(editor.document->elements), std::vector<QUuid>{elements[3].id});

    const std::vector<AnnotationElement> onClipboard = elementClipboard.take({0, 0});
    ASSERT_EQ(onClipboard.size(), 1u);
    EXPECT_EQ(*onClipboard[0].geometry.asRect(), (Rect{{50, 50}, {10, 10}}));
}

TEST_F(CopyPasteTest, CopyAndCutWithoutAnExistingPrimaryReturnFalseAndKeepTheClipboard)
{
    elements = {arrowElement({0, 0}, {10, 10})};
    auto& editor = controller();
    EXPECT_FALSE(editor.copySelected());
    editor.coSelectedIDs = std::set<QUuid>{elements[0].id};
    EXPECT_FALSE(editor.cutSelected());
    editor.selectedID = QUuid::createUuid();
    EXPECT_FALSE(editor.copySelected());
    EXPECT_TRUE(elementClipboard.isEmpty());
    EXPECT_EQ(editor.document->elements.size(), 1u);
}

TEST_F(CopyPasteTest, ElementsCopiedInOneEditorPasteInAnother)
{
    elements = {rectangleElement({{100, 100}, {20, 20}})};
    auto& first = controller();
    first.selectedID = elements[0].id;
    ASSERT_TRUE(first.copySelected());

    AnnotationEditorController second(AnnotationDocument(plainImage(300, 300), 1), services(), std::nullopt,
                                      false);
    EXPECT_EQ(elementClipboard.choice(clipboard), editor::AnnotationElementClipboard::Choice::elements);
    ASSERT_TRUE(second.pasteElement());
    ASSERT_EQ(second.document->elements.size(), 1u);
    EXPECT_EQ(*second.document->elements[0].geometry.asRect(), (Rect{{116, 116}, {20, 20}}));
    EXPECT_TRUE(second.canUndo);
    EXPECT_FALSE(first.canUndo);
}

} // namespace tulvo::editor_testing
