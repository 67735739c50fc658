#include "LiveCanvasRig.h"

#include "annotation/AnnotationFonts.h"
#include "annotation/ElementBounds.h"
#include "annotation/StepBadgeLabel.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using annotation::AnnotationElement;
using annotation::Point;
using live_canvas_rig::LiveCanvasRig;

class LiveCanvasTextTest : public ::testing::Test {
protected:
    const QString* textOf(const QUuid& id) const
    {
        const AnnotationElement* element = rig.canvas->element(id);
        return element != nullptr ? element->kind.string() : nullptr;
    }

    LiveCanvasRig rig;
};

TEST_F(LiveCanvasTextTest, ANewTextIsCommittedTrimmedAsOneSelectedUndoStep)
{
    rig.canvas->setColor(annotation::colors::blue);
    rig.canvas->beginTextEditing(Point{100, 120});
    EXPECT_TRUE(rig.canvas->isEditingText());
    EXPECT_EQ(rig.textEditingChanges, 1);
    rig.canvas->textFieldDidChange(QStringLiteral("  Hello\nworld \n"));
    rig.canvas->commitTextEditing();

    EXPECT_FALSE(rig.canvas->isEditingText());
    EXPECT_EQ(rig.textEditingChanges, 2);
    EXPECT_EQ(rig.documentChanges, 1);
    ASSERT_EQ(rig.canvas->document().elements.size(), 1u);
    const AnnotationElement& text = rig.canvas->document().elements.front();
    EXPECT_EQ(*text.kind.string(), QStringLiteral("Hello\nworld"));
    EXPECT_EQ(text.geometry, annotation::Geometry::point({100, 120}));
    EXPECT_EQ(text.style.strokeColor, annotation::colors::blue);
    EXPECT_EQ(text.style.fontSize, 18);
    EXPECT_EQ(rig.canvas->state().selectedID, text.id);
    EXPECT_TRUE(rig.canvas->state().birthdays.contains(text.id));
    rig.canvas->undo();
    EXPECT_TRUE(rig.canvas->document().elements.empty());
}

TEST_F(LiveCanvasTextTest, OnlySpacesAddNothingButStillReportTheEnd)
{
    rig.canvas->beginTextEditing(Point{100, 120});
    rig.canvas->textFieldDidChange(QStringLiteral("   \n  "));
    rig.canvas->commitTextEditing();
    EXPECT_TRUE(rig.canvas->document().elements.empty());
    EXPECT_FALSE(rig.canvas->canUndo());
    EXPECT_EQ(rig.documentChanges, 1);
    EXPECT_FALSE(rig.canvas->isEditingText());
}

TEST_F(LiveCanvasTextTest, EditingAnExistingText)
{
    struct Case {
        const char* name;
        QString typed;
        bool commit;
        std::optional<QString> after; // none: removed
        bool recorded;
    };
    for (const Case& c : {Case{"changed", "Bye", true, QStringLiteral("Bye"), true},
                          Case{"unchanged", "Hello", true, QStringLiteral("Hello"), false},
                          Case{"cleared to white space", "  ", true, std::nullopt, true},
                          Case{"cancelled", "Bye", false, QStringLiteral("Hello"), false}}) {
        SCOPED_TRACE(c.name);
        LiveCanvasRig local;
        const AnnotationElement text = local.paste({LiveCanvasRig::text("Hello", {50, 50})}).front();
        const bool couldUndo = local.canvas->canUndo();
        local.canvas->clearSelection();
        local.canvas->beginTextEditing(text);
        EXPECT_EQ(local.canvas->state().selectedID, text.id);
        ASSERT_EQ(local.canvas->state().textField->text, QStringLiteral("Hello"));
        local.canvas->textFieldDidChange(c.typed);
        if (c.commit)
            local.canvas->commitTextEditing();
        else
            local.canvas->cancelTextEditing();

        const AnnotationElement* after = local.canvas->element(text.id);
        if (c.after) {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(*after->kind.string(), *c.after);
        } else {
            EXPECT_EQ(after, nullptr);
        }
        // One undo step brings the old text back when the edit recorded one.
        local.canvas->undo();
        const AnnotationElement* undone = local.canvas->element(text.id);
        if (c.recorded) {
            ASSERT_NE(undone, nullptr);
            EXPECT_EQ(*undone->kind.string(), QStringLiteral("Hello"));
        } else {
            EXPECT_EQ(undone, nullptr); // the undo took back the paste itself
        }
        EXPECT_TRUE(couldUndo);
    }
}

TEST_F(LiveCanvasTextTest, ABadgeLabelIsFittedAndAnEmptyOneKeepsTheOldLabel)
{
    const AnnotationElement badge = rig.paste({LiveCanvasRig::badge("3", {200, 200})}).front();
    rig.canvas->beginBadgeEditing(badge);
    ASSERT_TRUE(rig.canvas->state().editingBadgeRadius.has_value());
    const double radius = *rig.canvas->state().editingBadgeRadius;
    EXPECT_EQ(rig.canvas->state().textField->color, annotation::colors::white);
    EXPECT_TRUE(rig.canvas->state().textField->centered);

    rig.canvas->textFieldDidChange(QString());
    EXPECT_DOUBLE_EQ(rig.canvas->state().textField->fontSize,
                     annotation::StepBadgeLabel::fittedFontSize(QStringLiteral("0"), radius));
    rig.canvas->commitTextEditing();
    EXPECT_EQ(*rig.canvas->element(badge.id)->kind.string(), QStringLiteral("3"));
    EXPECT_EQ(rig.canvas->state().selectedID, badge.id);

    rig.canvas->beginBadgeEditing(*rig.canvas->element(badge.id));
    rig.canvas->textFieldDidChange(QStringLiteral("B"));
    rig.canvas->commitTextEditing();
    EXPECT_EQ(*rig.canvas->element(badge.id)->kind.string(), QStringLiteral("B"));
    rig.canvas->undo();
    EXPECT_EQ(*rig.canvas->element(badge.id)->kind.string(), QStringLiteral("3"));
}

TEST_F(LiveCanvasTextTest, ADoubleClickRetypesATextOrABadgeAsOneUndoStep)
{
    struct Case {
        const char* name;
        AnnotationElement element;
        QString typed;
        QString was;
    };
    for (const Case& c : {Case{"text", LiveCanvasRig::text("Hello", {50, 50}), "Bye", "Hello"},
                          Case{"badge", LiveCanvasRig::badge("3", {200, 200}), "B", "3"}}) {
        SCOPED_TRACE(c.name);
        LiveCanvasRig local;
        const AnnotationElement pasted = local.paste({c.element}).front();
        const annotation::Point inside = annotation::ElementBounds::visualBox(pasted).center();
        local.canvas->mouseDown({inside, {}, 2});
        local.canvas->mouseUp({inside, {}, 2});
        ASSERT_TRUE(local.canvas->isEditingText());
        local.canvas->textFieldDidChange(c.typed);
        local.canvas->commitTextEditing();
        EXPECT_EQ(*local.canvas->element(pasted.id)->kind.string(), c.typed);

        local.canvas->undo();
        ASSERT_NE(local.canvas->element(pasted.id), nullptr);
        EXPECT_EQ(*local.canvas->element(pasted.id)->kind.string(), c.was);
        local.canvas->undo();
        EXPECT_EQ(local.canvas->element(pasted.id), nullptr) << "the second undo takes back the paste";
    }
}

TEST_F(LiveCanvasTextTest, ATextClearedToNothingIsNoLongerSelected)
{
    const AnnotationElement text = rig.paste({LiveCanvasRig::text("Hello", {50, 50})}).front();
    rig.canvas->beginTextEditing(text);
    rig.canvas->textFieldDidChange(QStringLiteral(" "));
    rig.canvas->commitTextEditing();
    EXPECT_EQ(rig.canvas->element(text.id), nullptr);
    EXPECT_FALSE(rig.canvas->state().selectedID.has_value());
    EXPECT_FALSE(rig.canvas->hasSelection());
}

TEST_F(LiveCanvasTextTest, AColourGivenWhileTypingKeepsItsOwnUndoStep)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        LiveCanvasRig local;
        const AnnotationElement text = local.paste({LiveCanvasRig::text("Hello", {50, 50})}).front();
        local.canvas->beginTextEditing(text);
        local.canvas->setColor(annotation::colors::blue);
        local.canvas->textFieldDidChange(QStringLiteral("Bye"));
        if (commit)
            local.canvas->commitTextEditing();
        else
            local.canvas->tearDownTextField();
        const AnnotationElement* after = local.canvas->element(text.id);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->style.strokeColor, annotation::colors::blue);
        EXPECT_EQ(*after->kind.string(), commit ? QStringLiteral("Bye") : QStringLiteral("Hello"));

        if (commit) {
            local.canvas->undo();
            EXPECT_EQ(*local.canvas->element(text.id)->kind.string(), QStringLiteral("Hello"));
            EXPECT_EQ(local.canvas->element(text.id)->style.strokeColor, annotation::colors::blue);
        }
        local.canvas->undo();
        ASSERT_NE(local.canvas->element(text.id), nullptr);
        EXPECT_EQ(local.canvas->element(text.id)->style.strokeColor, text.style.strokeColor);
    }
}

TEST_F(LiveCanvasTextTest, TheFieldGrowsDownwardsWithItsTopFixed)
{
    rig.canvas->beginTextEditing(Point{100, 120});
    const LiveTextField empty = *rig.canvas->state().textField;
    const double lineHeight = annotation::AnnotationFonts::lineMetrics(empty.fontName).lineHeight() *
                              annotation::AnnotationFonts::scale(18);
    EXPECT_GE(empty.frame.width(), LiveAnnotationCanvas::kTextFieldMinimumWidth);
    EXPECT_NEAR(empty.frame.height(), 1.25 * lineHeight + 4, 1e-9);
    ASSERT_TRUE(empty.baselineAscent.has_value());

    rig.canvas->textFieldDidChange(QStringLiteral("one\ntwo"));
    const LiveTextField twoLines = *rig.canvas->state().textField;
    EXPECT_DOUBLE_EQ(twoLines.frame.minY(), empty.frame.minY());
    EXPECT_NEAR(twoLines.frame.height() - empty.frame.height(), 1.25 * lineHeight, 1e-9);
    // The dashed frame hugs the typed text: its widest line plus 2.
    const double widest =
        annotation::AnnotationFonts::horizontalAdvance(empty.fontName, QStringLiteral("one")) *
        annotation::AnnotationFonts::scale(18);
    const double widestTwo =
        annotation::AnnotationFonts::horizontalAdvance(empty.fontName, QStringLiteral("two")) *
        annotation::AnnotationFonts::scale(18);
    EXPECT_DOUBLE_EQ(rig.canvas->state().textFieldHugWidth, std::max(widest, widestTwo) + 2);
}

TEST_F(LiveCanvasTextTest, OpeningOnTheWrongKindIsIgnored)
{
    const AnnotationElement box =
        rig.paste({LiveCanvasRig::rectangle(annotation::Rect(0, 0, 10, 10))}).front();
    rig.canvas->beginTextEditing(box);
    rig.canvas->beginBadgeEditing(box);
    EXPECT_FALSE(rig.canvas->isEditingText());
    EXPECT_EQ(rig.textEditingChanges, 0);
}

} // namespace
} // namespace tulvo
