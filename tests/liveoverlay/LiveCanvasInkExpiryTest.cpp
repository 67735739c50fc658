#include "LiveCanvasRig.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using annotation::Rect;
using live_canvas_rig::LiveCanvasRig;

double opacityOf(const LiveAnnotationCanvas& canvas, const QUuid& id)
{
    const annotation::AnnotationElement* element = canvas.element(id);
    return element != nullptr ? element->style.opacity : -1;
}

TEST(LiveCanvasInkExpiryTest, InkFadesDuringItsLastMomentsAndIsRemovedWithoutAnUndoStep)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(5);
    const QUuid id = rig.paste({LiveCanvasRig::rectangle(Rect(10, 10, 100, 50))}).front().id;
    const int changes = rig.documentChanges;

    rig.clock->advance(4.4);
    EXPECT_DOUBLE_EQ(opacityOf(*rig.canvas, id), 1);
    rig.clock->advance(0.3); // 0.3 s of life left: half the fade
    EXPECT_NEAR(opacityOf(*rig.canvas, id), 0.5, 0.05);
    rig.clock->advance(0.35);
    EXPECT_EQ(rig.canvas->element(id), nullptr);
    EXPECT_EQ(rig.documentChanges, changes + 1);
    EXPECT_TRUE(rig.canvas->state().birthdays.empty());
    EXPECT_FALSE(rig.canvas->state().expiryTimer.has_value());
    EXPECT_EQ(rig.clock->pendingWorkCount(), 0);

    // The expiry is not in the history: undo takes back the paste, the step before it.
    ASSERT_TRUE(rig.canvas->canUndo());
    rig.canvas->undo();
    EXPECT_TRUE(rig.canvas->document().elements.empty());
}

TEST(LiveCanvasInkExpiryTest, FadesStartFromTheElementsOwnOpacity)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(2);
    const QUuid id = rig.paste({LiveCanvasRig::rectangle(Rect(10, 10, 100, 50), 0.5)}).front().id;
    rig.clock->advance(1.7); // 0.3 s left
    EXPECT_NEAR(opacityOf(*rig.canvas, id), 0.25, 0.03);
}

TEST(LiveCanvasInkExpiryTest, TurningExpiryOffRestoresOpacityAndKeepsTheInk)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(5);
    const QUuid id = rig.paste({LiveCanvasRig::rectangle(Rect(10, 10, 100, 50), 0.8)}).front().id;
    rig.clock->advance(4.8);
    ASSERT_LT(opacityOf(*rig.canvas, id), 0.5);

    rig.canvas->setElementLifetime(0);
    EXPECT_DOUBLE_EQ(opacityOf(*rig.canvas, id), 0.8);
    EXPECT_EQ(rig.clock->pendingWorkCount(), 0);
    rig.clock->advance(60);
    EXPECT_DOUBLE_EQ(opacityOf(*rig.canvas, id), 0.8);
}

TEST(LiveCanvasInkExpiryTest, ANewLifetimeAppliesToTheAgeInkAlreadyHas)
{
    LiveCanvasRig rig;
    const QUuid old = rig.paste({LiveCanvasRig::rectangle(Rect(10, 10, 100, 50))}).front().id;
    rig.clock->advance(12);
    const QUuid young = rig.paste({LiveCanvasRig::rectangle(Rect(300, 300, 50, 50))}).back().id;
    // Without a lifetime, birthdays are kept but nothing ticks.
    EXPECT_EQ(rig.clock->pendingWorkCount(), 0);

    rig.canvas->setElementLifetime(10);
    rig.clock->advance(0.05);
    EXPECT_EQ(rig.canvas->element(old), nullptr);
    EXPECT_NE(rig.canvas->element(young), nullptr);
}

TEST(LiveCanvasInkExpiryTest, SettingTheSameLifetimeDoesNothing)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(0);
    EXPECT_EQ(rig.clock->pendingWorkCount(), 0);
    rig.canvas->setElementLifetime(3);
    const int pending = rig.clock->pendingWorkCount();
    rig.canvas->setElementLifetime(3);
    EXPECT_EQ(rig.clock->pendingWorkCount(), pending);
}

TEST(LiveCanvasInkExpiryTest, ExpiredElementsLeaveTheSelection)
{
    LiveCanvasRig rig;
    const QUuid old = rig.paste({LiveCanvasRig::rectangle(Rect(10, 10, 40, 40))}).front().id;
    rig.clock->advance(3);
    const QUuid young = rig.paste({LiveCanvasRig::rectangle(Rect(300, 300, 20, 20))}).back().id;
    rig.canvas->selectAllElements();
    ASSERT_EQ(rig.canvas->state().selectedID, young);
    ASSERT_TRUE(rig.canvas->state().coSelectedIDs.contains(old));

    // A co-selected element expires: the rest of the selection stays.
    rig.canvas->setElementLifetime(2);
    rig.clock->advance(0.05);
    EXPECT_EQ(rig.canvas->element(old), nullptr);
    EXPECT_EQ(rig.canvas->state().selectedID, young);
    EXPECT_TRUE(rig.canvas->state().coSelectedIDs.empty());

    // The primary expires: nothing is selected.
    rig.clock->advance(2);
    EXPECT_EQ(rig.canvas->element(young), nullptr);
    EXPECT_FALSE(rig.canvas->hasSelection());
}

TEST(LiveCanvasInkExpiryTest, TextOpenInTheFieldNeitherFadesNorExpires)
{
    LiveCanvasRig rig;
    rig.canvas->setElementLifetime(1);
    const annotation::AnnotationElement text = rig.paste({LiveCanvasRig::text("Hello", {100, 100})}).front();
    rig.canvas->beginTextEditing(text);
    rig.clock->advance(3);
    ASSERT_NE(rig.canvas->element(text.id), nullptr);
    EXPECT_DOUBLE_EQ(opacityOf(*rig.canvas, text.id), 1);
    // Once the field closes, the element's old birthday counts again.
    rig.canvas->cancelTextEditing();
    rig.clock->advance(0.05);
    EXPECT_EQ(rig.canvas->element(text.id), nullptr);
}

} // namespace
} // namespace tulvo
