// Editing a text, a step badge's label or the watermark in place, with the font size steps of an open
// field, and the label the next step badge gets.

#include "EditorFixture.h"
#include "RegionEditElements.h"

#include "annotation/ElementRotation.h"

namespace tulvo::editor_testing {

namespace inline_edit_tests {

using namespace tulvo::region_edit_elements;

using StepLabelTest = EditorFixture;

TEST_F(StepLabelTest, NumbersCountOnFromTheHighestAndLettersFromTheLastBadge)
{
    struct Case {
        std::vector<QString> labels;
        QString expected;
    };
    const Case cases[] = {
        {{}, "1"},
        {{"1", "2", "5"}, "6"},
        {{"3", "1"}, "4"},
        {{"1", "a"}, "b"},
        {{"a", "3"}, "4"},
        {{"z"}, "aa"},
        {{"1", "?"}, "?"},
        {{"007"}, "8"},
        {{"+7", "2"}, "8"},
        // Signed numbers count when the last label is plain digits (an empty one counts as such).
        {{"-5", "-3", ""}, "-2"},
        {{"-1", ""}, "0"},
        // A last label with a sign is no plain number: it repeats.
        {{"1", "-3"}, "-3"},
        {{"x", ""}, "1"},
        {{"4", ""}, "5"},
        // Far beyond 64 bits: counts on exactly instead of wrapping round or repeating.
        {{"99999999999999999999"}, "100000000000000000000"},
        {{"9223372036854775807"}, "9223372036854775808"},
        {{"-100000000000000000000", "-99999999999999999999", ""}, "-99999999999999999998"},
        {{"12345678901234567890123", "5"}, "12345678901234567890124"},
    };
    auto& editor = controller();
    for (const Case& c : cases) {
        std::vector<AnnotationElement> badges;
        // Another kind between badges changes nothing.
        badges.push_back(rectangle(Rect(0, 0, 10, 10)));
        for (const QString& label : c.labels)
            badges.push_back(badge(label));
        load(editor, badges);
        EXPECT_EQ(editor.inlineText().nextStepLabel().toStdString(), c.expected.toStdString())
            << c.labels.size() << " labels";
    }
}

class TextEditTest : public EditorFixture {
protected:
    void SetUp() override { load(controller(), {note, step, cover}); }

    AnnotationElement note = text(QStringLiteral("Note"), {100, 100});
    AnnotationElement step = badge(QStringLiteral("3"), {300, 300});
    AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
};

TEST_F(TextEditTest, OpeningTellsTheFieldWhatToShowAndSelectsTheText)
{
    auto& editor = controller();
    editor.coSelectedIDs = std::set<QUuid>{step.id};
    const auto start = editor.inlineText().beginTextEdit(note.id);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, "Note");
    EXPECT_EQ(start->anchor, (Point{100, 100}));
    EXPECT_EQ(start->fontSize, 40);
    EXPECT_TRUE(editor.inlineText().isEditingText());
    EXPECT_EQ(editor.inlineText().editingTextID(), note.id);
    EXPECT_EQ(editor.selectedID(), note.id);
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{step.id});
    EXPECT_EQ(changes, 1);

    const auto badgeStart = [&] {
        editor.inlineText().cancelTextEdit();
        return editor.inlineText().beginBadgeEdit(step.id);
    }();
    ASSERT_TRUE(badgeStart);
    EXPECT_EQ(badgeStart->text, "3");
    EXPECT_EQ(badgeStart->center, (Point{300, 300}));
    EXPECT_EQ(badgeStart->radius, 32);
    EXPECT_TRUE(editor.inlineText().isEditingBadge());
}

TEST_F(TextEditTest, AnIdThatIsNoSuitableElementOpensNothing)
{
    auto& editor = controller();
    AnnotationElement boxed = note;
    boxed.id = QUuid::createUuid();
    boxed.geometry = Geometry::rect(Rect(0, 0, 50, 50));
    editor.document.modify([&](AnnotationDocument& document) { document.elements.push_back(boxed); });

    EXPECT_FALSE(editor.inlineText().beginTextEdit(QUuid::createUuid()));
    EXPECT_FALSE(editor.inlineText().beginTextEdit(step.id));
    EXPECT_FALSE(editor.inlineText().beginTextEdit(boxed.id)) << "a text must sit at a point";
    EXPECT_FALSE(editor.inlineText().beginBadgeEdit(note.id));
    EXPECT_FALSE(editor.inlineText().beginBadgeEdit(QUuid::createUuid()));
    EXPECT_FALSE(editor.inlineText().isEditingText());
    EXPECT_FALSE(editor.inlineText().isEditingBadge());
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(changes, 0);
}

TEST_F(TextEditTest, ACommittedTextIsTrimmedAtItsEndsOnlyAsOneUndoStep)
{
    struct Case {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {"  Hello \n", "Hello"},
        {"\tline one\n\n  line two  ", "line one\n\n  line two"},
        {"a  b", "a  b"},
    };
    auto& editor = controller();
    for (const Case& c : cases) {
        ASSERT_TRUE(editor.inlineText().beginTextEdit(note.id));
        editor.inlineText().finishTextEdit(c.typed);
        EXPECT_FALSE(editor.inlineText().isEditingText());
        EXPECT_EQ(*find(editor, note.id)->kind.string(), c.stored);
        EXPECT_EQ(editor.selectedID(), note.id);
    }
    EXPECT_EQ(undoAll(editor), 3);
    EXPECT_EQ(*find(editor, note.id)->kind.string(), "Note");
}

TEST_F(TextEditTest, CommittingUnchangedRecordsNothing)
{
    auto& editor = controller();
    ASSERT_TRUE(editor.inlineText().beginTextEdit(note.id));
    editor.inlineText().finishTextEdit(QStringLiteral(" Note "));
    EXPECT_FALSE(editor.canUndo);
    EXPECT_EQ(changes, 2);
}

TEST_F(TextEditTest, AnEmptyTextIsDeletedAndUndoBringsItBack)
{
    auto& editor = controller();
    ASSERT_TRUE(editor.inlineText().beginTextEdit(note.id));
    editor.inlineText().finishTextEdit(QStringLiteral("  \n \t"));
    EXPECT_FALSE(find(editor, note.id));
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_TRUE(editor.canUndo);

    editor.performUndo();
    ASSERT_TRUE(find(editor, note.id));
    EXPECT_EQ(*find(editor, note.id)->kind.string(), "Note");
}

TEST_F(TextEditTest, ANewTextCommittedEmptyLeavesNoTraceInTheHistory)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::text);
    editor.drafts().beginTextDraft({500, 500});
    const auto start = editor.drafts().promoteTextDraftToEdit();
    ASSERT_TRUE(start);
    ASSERT_TRUE(editor.inlineText().isEditingText());
    editor.inlineText().finishTextEdit(QString());
    EXPECT_EQ(editor.document->elements.size(), 3u);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(TextEditTest, CancellingRestoresTheTextAndItsSizeButTheToolbarKeepsTheNewSize)
{
    auto& editor = controller();
    ASSERT_TRUE(editor.inlineText().beginTextEdit(note.id));
    EXPECT_EQ(editor.inlineText().adjustEditingFontSize(5), 50);
    EXPECT_EQ(find(editor, note.id)->style.fontSize, 50);
    editor.inlineText().cancelTextEdit();

    EXPECT_FALSE(editor.inlineText().isEditingText());
    EXPECT_EQ(find(editor, note.id), note);
    EXPECT_EQ(editor.style().textFontSize(), 50);
    EXPECT_EQ(editor.selectedID(), note.id);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(TextEditTest, EditingATurnedTextKeepsItsAnchorCornerOnTheSameImagePoint)
{
    auto& editor = controller();
    AnnotationElement turned = text(QStringLiteral("Hi"), {300, 300});
    turned.style.rotation = 30;
    editor.document.modify([&](AnnotationDocument& document) { document.elements.push_back(turned); });
    const Point cornerBefore = ElementRotation::toWorld({300, 300}, turned);

    ASSERT_TRUE(editor.inlineText().beginTextEdit(turned.id));
    editor.inlineText().finishTextEdit(QStringLiteral("A much longer text\nover two lines"));

    const auto edited = find(editor, turned.id);
    ASSERT_TRUE(edited);
    ASSERT_NE(edited->geometry.asPoint(), nullptr);
    const Point anchor = *edited->geometry.asPoint();
    EXPECT_NE(anchor, (Point{300, 300})) << "the bigger box turns about another centre";
    const Point cornerAfter = ElementRotation::toWorld(anchor, *edited);
    EXPECT_NEAR(cornerAfter.x, cornerBefore.x, 1e-6);
    EXPECT_NEAR(cornerAfter.y, cornerBefore.y, 1e-6);
}

TEST_F(TextEditTest, ABadgeFieldLeftEmptyKeepsTheLabelAndAFilledOneSetsIt)
{
    auto& editor = controller();
    ASSERT_TRUE(editor.inlineText().beginBadgeEdit(step.id));
    editor.inlineText().finishBadgeEdit(QStringLiteral("  \n"));
    EXPECT_EQ(*find(editor, step.id)->kind.string(), "3");
    EXPECT_FALSE(editor.inlineText().isEditingBadge());
    EXPECT_EQ(editor.selectedID(), step.id);
    EXPECT_FALSE(editor.canUndo);

    ASSERT_TRUE(editor.inlineText().beginBadgeEdit(step.id));
    editor.inlineText().finishBadgeEdit(QStringLiteral(" 3a "));
    EXPECT_EQ(*find(editor, step.id)->kind.string(), "3a");
    EXPECT_EQ(undoAll(editor), 1);

    ASSERT_TRUE(editor.inlineText().beginBadgeEdit(step.id));
    EXPECT_EQ(editor.inlineText().adjustEditingFontSize(-1), 30);
    editor.inlineText().cancelBadgeEdit();
    EXPECT_EQ(find(editor, step.id), step);
    EXPECT_FALSE(editor.inlineText().isEditingBadge());
}

TEST_F(TextEditTest, PlacingATextAddsItOnTopAsOneStepAndAnEmptyFieldDoesNothing)
{
    auto& editor = controller();
    editor.inlineText().placeText(QStringLiteral(" \n "), {10, 10});
    EXPECT_EQ(editor.document->elements.size(), 3u);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);

    editor.inlineText().placeText(QStringLiteral("  Placed\n"), {10, 20});
    ASSERT_EQ(editor.document->elements.size(), 4u);
    const AnnotationElement& placed = editor.document->elements.back();
    EXPECT_EQ(*placed.kind.string(), "Placed");
    EXPECT_EQ(placed.geometry, Geometry::point({10, 20}));
    EXPECT_EQ(editor.selectedID(), placed.id);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(editor.document->elements.size(), 3u);
}

TEST_F(TextEditTest, FontSizeStepsOfAnOpenFieldAreTwoPointsWithinTenToTwoHundred)
{
    struct Case {
        double start;
        double step;
        double expected;
    };
    const Case cases[] = {{40, 1, 42},    {40, -1, 38},  {40, 10, 60},
                          {195, 10, 200}, {15, -10, 10}, {200, 1, 200}};
    auto& editor = controller();
    for (const Case& c : cases) {
        editor.document.modify(
            [&](AnnotationDocument& document) { document.elements[0].style.fontSize = c.start; });
        ASSERT_TRUE(editor.inlineText().beginTextEdit(note.id));
        EXPECT_EQ(editor.inlineText().adjustEditingFontSize(c.step), c.expected)
            << c.start << " by " << c.step;
        EXPECT_EQ(find(editor, note.id)->style.fontSize, c.expected);
        EXPECT_EQ(editor.style().textFontSize(), c.expected);
        editor.inlineText().finishTextEdit(QStringLiteral("Note"));
    }
}

TEST_F(TextEditTest, WithNoFieldOpenTheSizeStepMovesOnlyTheToolbarSize)
{
    auto& editor = controller();
    editor.style().textFontSize = 40;
    const auto before = editor.document->elements;
    EXPECT_EQ(editor.inlineText().adjustEditingFontSize(3), 46);
    EXPECT_EQ(editor.style().textFontSize(), 46);
    EXPECT_EQ(editor.document->elements, before);
    EXPECT_EQ(changes, 0);
}

class WatermarkEditTest : public EditorFixture {
protected:
    AnnotationElement shape = rectangle(Rect(10, 10, 50, 50));
};

TEST_F(WatermarkEditTest, WithoutAWatermarkOneIsMadeWithItsMiddleTileUnderThePoint)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.coSelectedIDs = std::set<QUuid>{shape.id};
    const auto start = editor.inlineText().beginWatermarkEdit(Point{700, 300});
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, "");

    const auto made = editor.inlineText().existingWatermark();
    ASSERT_TRUE(made);
    EXPECT_EQ(*made->kind.string(), "");
    EXPECT_EQ(made->geometry, Geometry::rect(Rect(0, 0, 1000, 800)));
    EXPECT_EQ(made->style.watermarkOffset, (Size{200, -100}));
    EXPECT_EQ(start->fontSize, made->style.fontSize);
    EXPECT_TRUE(editor.inlineText().isEditingWatermark());
    EXPECT_EQ(editor.selectedID(), made->id);
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_FALSE(editor.canUndo) << "nothing is recorded before the commit";

    // Cancelling takes the new watermark away again.
    editor.inlineText().cancelWatermarkEdit();
    EXPECT_FALSE(editor.inlineText().existingWatermark());
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(editor.document->elements, std::vector<AnnotationElement>{shape});
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(WatermarkEditTest, AnExistingWatermarkIsEditedWhereverTheFieldOpensAndTypingIsOneStep)
{
    auto& editor = controller();
    const AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
    load(editor, {shape, cover});
    editor.coSelectedIDs = std::set<QUuid>{shape.id};

    const auto start = editor.inlineText().beginWatermarkEdit(Point{10, 10});
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text, "DRAFT");
    EXPECT_EQ(editor.document->elements.size(), 2u) << "never a second watermark";
    EXPECT_EQ(editor.selectedID(), cover.id);
    EXPECT_TRUE(editor.coSelectedIDs().empty());
    EXPECT_EQ(find(editor, cover.id)->style.watermarkOffset, cover.style.watermarkOffset);

    for (const QString& typed : {QStringLiteral("C"), QStringLiteral("CO"), QStringLiteral("CON ")}) {
        editor.inlineText().updateWatermarkText(typed);
        EXPECT_EQ(*editor.inlineText().existingWatermark()->kind.string(), typed) << "shown as typed";
    }
    EXPECT_FALSE(editor.canUndo);
    editor.inlineText().finishWatermarkEdit(QStringLiteral("CON "));
    EXPECT_EQ(*editor.inlineText().existingWatermark()->kind.string(), "CON");
    EXPECT_FALSE(editor.inlineText().isEditingWatermark());
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(*editor.inlineText().existingWatermark()->kind.string(), "DRAFT");
}

TEST_F(WatermarkEditTest, CancellingAnExistingWatermarksEditRestoresItsTextAndSelectsIt)
{
    auto& editor = controller();
    const AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
    load(editor, {shape, cover});
    ASSERT_TRUE(editor.inlineText().beginWatermarkEdit(std::nullopt));
    editor.inlineText().updateWatermarkText(QStringLiteral("SECRET"));
    editor.inlineText().cancelWatermarkEdit();
    EXPECT_EQ(find(editor, cover.id), cover);
    EXPECT_EQ(editor.selectedID(), cover.id);
    EXPECT_FALSE(editor.inlineText().isEditingWatermark());
}

TEST_F(WatermarkEditTest, CommittingAnEmptyWatermarkRemovesItAndItsSelection)
{
    auto& editor = controller();
    const AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
    load(editor, {shape, cover});
    ASSERT_TRUE(editor.inlineText().beginWatermarkEdit(std::nullopt));
    editor.inlineText().finishWatermarkEdit(QStringLiteral("   "));
    EXPECT_FALSE(editor.inlineText().existingWatermark());
    EXPECT_FALSE(editor.selectedID().has_value());
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(editor.inlineText().existingWatermark(), cover);
}

TEST_F(WatermarkEditTest, FinishingOrCancellingWithNoFieldOpenDoesNothing)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.inlineText().finishTextEdit(QStringLiteral("x"));
    editor.inlineText().finishBadgeEdit(QStringLiteral("x"));
    editor.inlineText().finishWatermarkEdit(QStringLiteral("x"));
    editor.inlineText().updateWatermarkText(QStringLiteral("x"));
    editor.inlineText().cancelTextEdit();
    editor.inlineText().cancelBadgeEdit();
    editor.inlineText().cancelWatermarkEdit();
    EXPECT_EQ(editor.document->elements, std::vector<AnnotationElement>{shape});
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

} // namespace inline_edit_tests

} // namespace tulvo::editor_testing
