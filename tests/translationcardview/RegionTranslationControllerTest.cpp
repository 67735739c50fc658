#include "translationcardview/RegionTranslationController.h"

#include "CardViewFixture.h"
#include "fakes/FakeCardDesktop.h"
#include "translationcardview/TranslationCardPanel.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QKeyEvent>

using namespace tulvo;
using namespace tulvo::card_view_testing;

namespace region_controller_test {

class RegionTranslationControllerTest : public CardViewFixture {
protected:
    RegionTranslationControllerTest()
    {
        preferences->setCardLayout(TranslationCardLayout::horizontal);
        controller = std::make_unique<RegionTranslationController>(
            RegionTranslationController::Deps{mainQueue,
                                              *preferences,
                                              work,
                                              *dictionary,
                                              *localization,
                                              {clock, folder.filePath(QStringLiteral("log"))},
                                              [] { return true; },
                                              speaker,
                                              desktop,
                                              router,
                                              PanelTheme(false, AccentColor::blue),
                                              [] { return Qt::KeyboardModifiers(); }});
    }
    ~RegionTranslationControllerTest() override
    {
        controller.reset();
        mainQueue->runPending();
    }

    static QImage image()
    {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        return picture;
    }

    bool presentReady()
    {
        return controller->present(QStringLiteral("Hello"), QStringLiteral("Hallo"),
                                   TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")},
                                   QStringLiteral("Alpha"));
    }

    void deactivate(TranslationCardPanel* panel)
    {
        ASSERT_TRUE(panel->onDeactivated);
        panel->onDeactivated();
        mainQueue->runPending();
    }

    FakeCardDesktop desktop;
    PinnedStickerMagnifyEventRouter router;
    std::unique_ptr<RegionTranslationController> controller;
};

} // namespace region_controller_test

using namespace region_controller_test;

TEST_F(RegionTranslationControllerTest, ANewRegionCardReplacesTransientCardsAndCascadesPastKeptOnes)
{
    controller->present(image(), QRectF(100, 100, 300, 200), actions());
    ASSERT_EQ(controller->panels().size(), 1u);
    TranslationCardPanel* first = controller->panels()[0];
    EXPECT_EQ(first->geometry().topLeft(), QPoint(952, 8));
    EXPECT_EQ(work.recognitions.size(), 1u); // started
    EXPECT_TRUE(controller->isPresenting());

    controller->present(image(), QRectF(100, 100, 300, 200), actions());
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_NE(controller->panels()[0], first);

    // A kept card stays, and the next card steps 26 down past it.
    controller->panels()[0]->model().setKeptOnScreen(true);
    EXPECT_FALSE(controller->isPresenting());
    controller->present(image(), QRectF(100, 100, 300, 200), actions());
    ASSERT_EQ(controller->panels().size(), 2u);
    EXPECT_EQ(controller->panels()[1]->geometry().topLeft(), QPoint(952, 34));
}

TEST_F(RegionTranslationControllerTest, AReadyTranslationNeedsHostActionsAndOpensKeptAtThePointer)
{
    EXPECT_FALSE(presentReady());
    controller->setHostActions([] { return std::optional<TranslationCardActions>(); });
    EXPECT_FALSE(presentReady());
    EXPECT_TRUE(controller->panels().empty());

    controller->setHostActions([this] { return std::optional(actions()); });
    controller->present(image(), QRectF(100, 100, 300, 200), actions());
    ASSERT_TRUE(presentReady());
    ASSERT_EQ(controller->panels().size(), 2u); // the transient card stays
    TranslationCardPanel* ready = controller->panels()[1];
    EXPECT_TRUE(ready->model().isKeptOnScreen());
    EXPECT_EQ(ready->model().phase(), TranslationResultModel::Phase::ready);
    // Anchored at the pointer: y-up (700, 500) in the model's terms.
    EXPECT_EQ(ready->model().screenRect(), QRectF(700, 500, 1, 1));
    EXPECT_EQ(work.textCalls.size(), 0u); // nothing translated again
}

TEST_F(RegionTranslationControllerTest, WorkingElsewhereClosesTransientCardsOnly)
{
    controller->setHostActions([this] { return std::optional(actions()); });
    ASSERT_TRUE(presentReady());
    controller->present(image(), QRectF(100, 100, 300, 200), actions());
    ASSERT_EQ(controller->panels().size(), 2u);

    // Another of this program's windows took over: nothing closes.
    desktop.ownActive = true;
    deactivate(controller->panels()[1]);
    EXPECT_EQ(controller->panels().size(), 2u);

    // A press on a card's background hands the pointer to the window manager's move: the card is
    // not active then, but in use; it stays.
    desktop.ownActive = false;
    controller->panels()[1]->beginMove(QPoint(150, 150));
    deactivate(controller->panels()[1]);
    EXPECT_EQ(controller->panels().size(), 2u);
    // The move ends: with the release where the card moves itself, once still where the window
    // manager moves it.
    TranslationCardPanel* moved = controller->panels()[1];
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(150, 150), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    ASSERT_NE(moved->windowHandle(), nullptr);
    QCoreApplication::sendEvent(moved->windowHandle(), &release);
    mainQueue->clock().advance(1);
    ASSERT_FALSE(moved->isMoving());

    // Another application's window: the transient card closes and stops its work.
    TranslationCardPanel* transient = controller->panels()[1];
    deactivate(transient);
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_TRUE(controller->panels()[0]->model().isKeptOnScreen());

    // Made transient again, the kept card closes with the next dismissal.
    controller->panels()[0]->model().setKeptOnScreen(false);
    controller->dismissTransient();
    EXPECT_TRUE(controller->panels().empty());
}

TEST_F(RegionTranslationControllerTest, EscapeClosesExactlyThatCardAndDismissAllClosesEveryCard)
{
    controller->setHostActions([this] { return std::optional(actions()); });
    ASSERT_TRUE(presentReady());
    ASSERT_TRUE(presentReady());
    TranslationCardPanel* second = controller->panels()[1];
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &escape);
    EXPECT_EQ(controller->panels().size(), 2u); // closed on the next turn, not inside its own key handler
    mainQueue->runPending();
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_NE(controller->panels()[0], second);

    controller->dismissAll();
    EXPECT_TRUE(controller->panels().empty());
    EXPECT_TRUE(router.owners().empty());
}

TEST_F(RegionTranslationControllerTest, ThemeReachesOpenCardsAndLaterOnes)
{
    controller->setHostActions([this] { return std::optional(actions()); });
    ASSERT_TRUE(presentReady());
    const PanelTheme dark(true, AccentColor::amber);
    controller->applyTheme(dark);
    ASSERT_TRUE(presentReady());
    for (TranslationCardPanel* panel : controller->panels())
        EXPECT_EQ(panel->view()->theme(), dark);
}
