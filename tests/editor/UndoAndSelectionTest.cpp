// The undo history of the editor, element lookup and the selection commands.

#include "EditorFixture.h"
#include "EditorTestElements.h"

#include <functional>

namespace tulvo::editor_testing {

using UndoHistoryTest = EditorFixture;

TEST_F(UndoHistoryTest, KeepsTheLastHundredStepsAndNoMore)
{
    elements = {arrowElement({10, 10}, {90, 90})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    for (int step = 0; step < 101; ++step)
        editor.duplicateSelected();
    ASSERT_EQ(editor.document->elements.size(), 102u);

    for (int undo = 0; undo < 100; ++undo) {
        ASSERT_TRUE(editor.canUndo) << "before undo " << undo;
        editor.performUndo();
    }
    // The oldest step (the first duplicate) fell out of the history.
    EXPECT_EQ(editor.document->elements.size(), 2u);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_TRUE(editor.canRedo);

    const int redrawsBefore = changes;
    editor.performUndo();
    EXPECT_EQ(editor.document->elements.size(), 2u);
    EXPECT_EQ(changes, redrawsBefore);
}

TEST_F(UndoHistoryTest, RecordingAfterAnUndoEmptiesTheRedoHistory)
{
    elements = {arrowElement({10, 10}, {90, 90})};
    auto& editor = controller();
    editor.selectedID = elements[0].id;
    editor.duplicateSelected();
    editor.duplicateSelected();
    editor.performUndo();
    ASSERT_TRUE(editor.canRedo);

    editor.selectedID = elements[0].id;
    editor.duplicateSelected();
    EXPECT_FALSE(editor.canRedo);
    const auto before = editor.document->elements;
    editor.performRedo();
    EXPECT_EQ(editor.document->elements, before);
}

TEST_F(UndoHistoryTest, UndoAndRedoRestoreElementsAndCropButNeverSelectionToolOrStyle)
{
    const AnnotationElement kept = rectangleElement({{10, 10}, {50, 50}});
    const AnnotationElement removed = arrowElement({100, 100}, {200, 200});
    elements = {kept, removed};
    auto& editor = controller();
    const Rect firstCrop{{0, 0}, {400, 300}};
    editor.document.modify([&](AnnotationDocument& d) { d.cropRect = firstCrop; });
    editor.selectedID = removed.id;
    editor.deleteSelected();
    editor.document.modify([](AnnotationDocument& d) { d.cropRect = Rect{{5, 5}, {20, 20}}; });

    editor.selectedID = kept.id;
    editor.coSelectedIDs = std::set<QUuid>{kept.id};
    editor.style().strokeColor = colors::blue;
    const int redrawsBefore = changes;
    editor.performUndo();

    EXPECT_EQ(idsOf(editor.document->elements), (std::vector<QUuid>{kept.id, removed.id}));
    EXPECT_EQ(editor.document->cropRect, firstCrop);
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{kept.id});
    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
    EXPECT_EQ(editor.tool(), AnnotationTool::arrow);
    EXPECT_EQ(changes, redrawsBefore + 1);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_TRUE(editor.canRedo);

    editor.performRedo();
    EXPECT_EQ(idsOf(editor.document->elements), std::vector<QUuid>{kept.id});
    // Redo hands back the state the undo replaced, the later crop included.
    EXPECT_EQ(editor.document->cropRect, (Rect{{5, 5}, {20, 20}}));
    EXPECT_TRUE(editor.canUndo);
    EXPECT_FALSE(editor.canRedo);
}

TEST_F(UndoHistoryTest, CommandsThatFindNothingToDoRecordNothingAndDoNotRedraw)
{
    const AnnotationElement mosaic = mosaicElement({{0, 0}, {100, 100}});
    const AnnotationElement lower = arrowElement({10, 10}, {90, 90});
    const AnnotationElement upper = arrowElement({20, 20}, {80, 80});
    struct Case {
        const char* name;
        std::function<void(AnnotationEditorController&)> run;
    };
    const std::vector<Case> cases = {
        {"delete of an id no element has",
         [](auto& e) {
             e.selectedID = QUuid::createUuid();
             e.deleteSelected();
         }},
        {"delete with nothing selected", [](auto& e) { e.deleteSelected(); }},
        {"duplicate with nothing selected", [](auto& e) { e.duplicateSelected(); }},
        {"paste with an empty element clipboard", [](auto& e) { EXPECT_FALSE(e.pasteElement()); }},
        {"the topmost element one step forward",
         [&](auto& e) {
             e.selectedID = upper.id;
             e.moveSelected(true);
         }},
        {"the lowest regular element one step back onto the effects",
         [&](auto& e) {
             e.selectedID = lower.id;
             e.moveSelected(false);
         }},
        {"an effect one step forward onto a regular element",
         [&](auto& e) {
             e.selectedID = mosaic.id;
             e.moveSelected(true);
         }},
        {"the topmost element to the front",
         [&](auto& e) {
             e.selectedID = upper.id;
             e.moveSelectedToEdge(true);
         }},
        {"the only effect to the back",
         [&](auto& e) {
             e.selectedID = mosaic.id;
             e.moveSelectedToEdge(false);
         }},
        {"undo with an empty history", [](auto& e) { e.performUndo(); }},
        {"redo with an empty history", [](auto& e) { e.performRedo(); }},
        {"clear with nothing selected", [](auto& e) { e.clearSelection(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditorClipboard desktop;
        editor::AnnotationElementClipboard copied;
        auto servicesForCase = services();
        servicesForCase.clipboard = &desktop;
        servicesForCase.elementClipboard = &copied;
        AnnotationEditorController editor(
            AnnotationDocument(baseImage, 1, std::nullopt, {mosaic, lower, upper}), servicesForCase,
            std::nullopt, false);
        int redraws = 0;
        editor.onChange = [&] { ++redraws; };
        const AnnotationSnapshot before = editor.document->snapshot();

        c.run(editor);

        EXPECT_EQ(editor.document->snapshot(), before);
        EXPECT_FALSE(editor.canUndo);
        EXPECT_EQ(redraws, 0);
    }
}

TEST_F(UndoHistoryTest, AssigningTheDocumentFromOutsideRecordsNothingAndDoesNotRedraw)
{
    auto& editor = controller();
    editor.document =
        AnnotationDocument(plainImage(200, 100), 2, std::nullopt, {arrowElement({1, 1}, {50, 50})});
    EXPECT_EQ(editor.document->elements.size(), 1u);
    EXPECT_FALSE(editor.canUndo);
    EXPECT_EQ(changes, 0);
}

using ElementLookupTest = EditorFixture;

TEST_F(ElementLookupTest, FindsTheFirstElementInDrawingOrderAndNothingForAnUnknownId)
{
    AnnotationElement first = arrowElement({0, 0}, {10, 10});
    AnnotationElement twin = rectangleElement({{5, 5}, {10, 10}});
    twin.id = first.id;
    elements = {first, twin};
    auto& editor = controller();

    ASSERT_TRUE(editor.element(first.id).has_value());
    EXPECT_EQ(*editor.element(first.id), first);
    EXPECT_FALSE(editor.element(QUuid::createUuid()).has_value());
}

TEST_F(ElementLookupTest, AllSelectedListsTheCoSelectionThenThePrimaryOnce)
{
    auto& editor = controller();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid primary = QUuid::createUuid();
    editor.coSelectedIDs = std::set<QUuid>{a, b};
    editor.selectedID = primary;
    std::vector<QUuid> expected(editor.coSelectedIDs->begin(), editor.coSelectedIDs->end());
    expected.push_back(primary);
    EXPECT_EQ(editor.allSelectedIDs(), expected);

    editor.selectedID = a;
    EXPECT_EQ(editor.allSelectedIDs(),
              std::vector<QUuid>(editor.coSelectedIDs->begin(), editor.coSelectedIDs->end()));

    editor.coSelectedIDs = std::set<QUuid>{};
    editor.selectedID = std::nullopt;
    EXPECT_TRUE(editor.allSelectedIDs().empty());
}

using SelectionCommandsTest = EditorFixture;

TEST_F(SelectionCommandsTest, SelectAllMakesTheTopmostElementPrimaryWithoutAnUndoStep)
{
    elements = {mosaicElement({{0, 0}, {40, 40}}), arrowElement({0, 0}, {10, 10}),
                rectangleElement({{5, 5}, {10, 10}})};
    auto& editor = controller();
    editor.selectAll();

    EXPECT_EQ(editor.selectedID(), elements[2].id);
    EXPECT_EQ(editor.coSelectedIDs(), (std::set<QUuid>{elements[0].id, elements[1].id}));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(SelectionCommandsTest, SelectAllShowsThePrimaryElementsStyle)
{
    AnnotationElement top = arrowElement({0, 0}, {10, 10});
    top.style.strokeColor = colors::green;
    top.style.lineWidth = 17;
    elements = {rectangleElement({{5, 5}, {10, 10}}), top};
    auto& editor = controller();
    editor.selectAll();
    EXPECT_EQ(editor.style().strokeColor(), colors::green);
    EXPECT_EQ(editor.style().lineWidth(), 17);
}

TEST_F(SelectionCommandsTest, SelectAllOnAnEmptyDocumentDoesNothing)
{
    auto& editor = controller();
    editor.selectAll();
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(changes, 0);
}

TEST_F(SelectionCommandsTest, ClearEmptiesBothPartsOfTheSelectionAndRedrawsOnce)
{
    elements = {arrowElement({0, 0}, {10, 10}), arrowElement({5, 5}, {50, 50})};
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{elements[0].id};
    editor.selectedID = elements[1].id;
    editor.clearSelection();
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_EQ(changes, 1);

    // Only a co-selection is a selection too.
    editor.coSelectedIDs = std::set<QUuid>{elements[0].id};
    editor.clearSelection();
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_EQ(changes, 2);
}

} // namespace tulvo::editor_testing
