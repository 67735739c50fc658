#include "presentationview/PresentationToolbar.h"
#include "presentationview/PresentationToolbarBar.h"

#include "PresentationViewApplication.h"

#include "presentation/PresentationToolbarModel.h"
#include "widgets/BarButton.h"

#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::presentationview_testing {

using presentationview::PresentationToolbar;
using presentationview::PresentationToolbarBar;

// What the toolbar's buttons and callbacks were asked to do.
struct ToolbarLog {
    std::vector<annotation::AnnotationTool> tools;
    std::vector<annotation::RGBAColor> colors;
    int clears = 0;
    int modeToggles = 0;
    std::vector<std::optional<PresentationDockPlacement>> docks;
    std::vector<QPointF> moves;

    PresentationToolbarActions actions()
    {
        PresentationToolbarActions made;
        made.selectTool = [this](annotation::AnnotationTool tool) { tools.push_back(tool); };
        made.selectColor = [this](const annotation::RGBAColor& color) { colors.push_back(color); };
        made.toggleMode = [this] { ++modeToggles; };
        made.clear = [this] { ++clears; };
        return made;
    }
};

class PresentationToolbarBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
    }
    PresentationToolbarModel model;
    ToolbarLog log;
};

TEST(PresentationToolbarCaptions, HoverTextsNameTheKeysAndHints)
{
    struct Case {
        annotation::AnnotationTool tool;
        const char* expected;
    };
    // Without texts a key stands for its text.
    for (const Case c : {Case{annotation::AnnotationTool::freehand, " (P) · present.bar.sizeHint"},
                         Case{annotation::AnnotationTool::stepBadge, " (N) · present.bar.sizeHint"},
                         Case{annotation::AnnotationTool::laser, " (Q)"},
                         Case{annotation::AnnotationTool::eraser, " (E) · present.bar.eraserHint"}}) {
        EXPECT_EQ(PresentationToolbarBar::toolCaption(c.tool, nullptr),
                  titleKey(c.tool).toString() + QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(PresentationToolbarBar::exitCaption(std::nullopt, nullptr), "present.bar.exit");
    EXPECT_EQ(PresentationToolbarBar::exitCaption(QString(), nullptr), "present.bar.exit");
    EXPECT_EQ(PresentationToolbarBar::exitCaption(QStringLiteral("Ctrl+Alt+P"), nullptr),
              "present.bar.exit (Ctrl+Alt+P)");
    EXPECT_EQ(PresentationToolbarBar::effectsCaption(4, nullptr),
              QString::fromUtf8("present.bar.effects (1–4)"));
    EXPECT_EQ(PresentationToolbarBar::effectsCaption(3, nullptr),
              QString::fromUtf8("present.bar.effects (1–3)"));
}

TEST_F(PresentationToolbarBarTest, FollowsTheModel)
{
    PresentationToolbarBar bar(model, log.actions(), nullptr, nullptr, 4);
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    model.setHasInk(true);
    EXPECT_TRUE(bar.undoButton()->isEnabled());
    EXPECT_TRUE(bar.toolButton(annotation::AnnotationTool::freehand)->isActive());
    model.setTool(annotation::AnnotationTool::arrow);
    EXPECT_FALSE(bar.toolButton(annotation::AnnotationTool::freehand)->isActive());
    EXPECT_TRUE(bar.toolButton(annotation::AnnotationTool::arrow)->isActive());
    EXPECT_TRUE(bar.swatches().front()->isSelected());

    // A colour outside the palette selects no swatch.
    model.setColor(annotation::RGBAColor{0.5, 0.5, 0.5, 1});
    for (const auto* swatch : bar.swatches())
        EXPECT_FALSE(swatch->isSelected());

    model.setBackdrop(LiveAnnotationBackdrop::blackboard);
    EXPECT_EQ(bar.backdropButton()->symbol(), "square.fill");
    EXPECT_TRUE(bar.backdropButton()->isActive());
    model.setMode(PresentationInputMode::transient);
    EXPECT_TRUE(bar.modeButton()->isDrawing());
    EXPECT_EQ(bar.modeButton()->symbol(), "pencil.tip");
    EXPECT_EQ(bar.modeCaption(), "present.bar.mode.annotating");
    model.setExitHotkey(QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(bar.exitButton()->caption(), "present.bar.exit (Ctrl+Alt+P)");
}

TEST_F(PresentationToolbarBarTest, ColumnStacksThePaletteInPairs)
{
    PresentationToolbarBar bar(model, log.actions(), nullptr, nullptr, 4);
    bar.show();
    EXPECT_TRUE(bar.modeButton()->showsCaption());
    EXPECT_EQ(bar.swatches()[0]->y(), bar.swatches()[5]->y());
    for (const QFrame* divider : bar.dividers())
        EXPECT_EQ(divider->height(), PresentationToolbarBar::kDividerLength);

    model.setVertical(true);
    EXPECT_FALSE(bar.modeButton()->showsCaption());
    const auto& swatches = bar.swatches();
    ASSERT_EQ(swatches.size(), 6u);
    EXPECT_EQ(swatches[0]->y(), swatches[1]->y());
    EXPECT_LT(swatches[1]->y(), swatches[2]->y());
    EXPECT_EQ(swatches[4]->y(), swatches[5]->y());
    EXPECT_LT(swatches[0]->x(), swatches[1]->x());
    EXPECT_EQ(swatches[0]->x(), swatches[2]->x());
    for (const QFrame* divider : bar.dividers())
        EXPECT_EQ(divider->width(), PresentationToolbarBar::kDividerLength);
    EXPECT_GT(bar.sizeHint().height(), bar.sizeHint().width());
}

TEST_F(PresentationToolbarBarTest, ClicksBecomeActions)
{
    PresentationToolbarBar bar(model, log.actions(), nullptr, nullptr, 4);
    bar.show();
    QTest::mouseClick(bar.toolButton(annotation::AnnotationTool::rectangle), Qt::LeftButton);
    QTest::mouseClick(bar.swatches()[3], Qt::LeftButton);
    QTest::mouseClick(bar.modeButton(), Qt::LeftButton);
    EXPECT_EQ(log.tools, std::vector{annotation::AnnotationTool::rectangle});
    EXPECT_EQ(log.colors, std::vector{PresentationToolbarModel::palette[3]});
    EXPECT_EQ(log.modeToggles, 1);
    // A double click on the eraser also clears the ink; on another tool it adds nothing.
    QTest::mouseDClick(bar.toolButton(annotation::AnnotationTool::freehand), Qt::LeftButton);
    EXPECT_EQ(log.clears, 0);
    QTest::mouseDClick(bar.toolButton(annotation::AnnotationTool::eraser), Qt::LeftButton);
    EXPECT_EQ(log.clears, 1);
}

class PresentationToolbarWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
        callbacks.onDockChanged = [this](const std::optional<PresentationDockPlacement>& dock) {
            log.docks.push_back(dock);
        };
        callbacks.onMoved = [this](QPointF relative) { log.moves.push_back(relative); };
        toolbar = std::make_unique<PresentationToolbar>(
            context, callbacks,
            PresentationToolbar::Environment{[this] { return screens; }, [this] { return pointer; },
                                             [this] { return stored; }, 4});
    }

    // Drags the grip from where the pointer is to `to`, in a few steps, and lets go.
    void dragTo(QPoint to, bool release = true)
    {
        for (int i = 1; i <= 4; ++i) {
            const QPoint next = pointer + (to - pointer) / (5 - i);
            const QPoint delta = next - pointer;
            pointer = next;
            toolbar->drag(delta);
        }
        if (release) toolbar->dragEnded();
    }

    presentationview::PresentationViewContext context;
    PresentationToolbarCallbacks callbacks;
    std::vector<PresentationScreen> screens{{1, QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800), 1},
                                            {2, QRect(1280, 0, 1024, 768), QRect(1280, 24, 1024, 744), 1}};
    QPoint pointer;
    std::optional<QPointF> stored;
    PresentationToolbarModel model;
    ToolbarLog log;
    std::unique_ptr<PresentationToolbar> toolbar;
};

TEST_F(PresentationToolbarWindowTest, FirstShowIsCentredBelowTheTopOfTheFreeArea)
{
    toolbar->show(model, log.actions(), screens[1], std::nullopt);
    const QRect frame = toolbar->panel()->geometry();
    EXPECT_EQ(frame.size(), toolbar->barSize());
    EXPECT_EQ(frame.top(), 24 + 12);
    EXPECT_NEAR(frame.center().x(), 1280 + 512, 1);
    EXPECT_FALSE(model.isVertical());
    EXPECT_EQ(toolbar->hostScreen()->displayID, 2u);
    EXPECT_TRUE(toolbar->panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // A stored position wins over the default one.
    stored = QPointF(0, 0);
    toolbar->show(model, log.actions(), screens[0], std::nullopt);
    EXPECT_EQ(toolbar->panel()->geometry().bottomLeft(), QPoint(12, 800 - 12 - 1));
}

TEST_F(PresentationToolbarWindowTest, DockedShowIsAColumnAgainstItsEdge)
{
    toolbar->show(model, log.actions(), screens[0],
                  PresentationDockPlacement{PresentationToolbarDock::right, 2});
    EXPECT_TRUE(model.isVertical());
    const QRect frame = toolbar->panel()->geometry();
    EXPECT_GT(frame.height(), frame.width());
    EXPECT_EQ(frame.right() + 1, 1280 - 12);
    EXPECT_EQ(frame.top(), 12);
    EXPECT_TRUE(log.docks.empty());
}

TEST_F(PresentationToolbarWindowTest, DraggingToTheLeftEdgeTurnsTheBarAndDocksIt)
{
    toolbar->show(model, log.actions(), screens[0], std::nullopt);
    pointer = toolbar->panel()->geometry().topLeft() + QPoint(PresentationToolbar::kGripCentre, 20);
    dragTo(QPoint(300, 400), false);
    EXPECT_FALSE(model.isVertical());
    dragTo(QPoint(40, 400), false);
    EXPECT_TRUE(model.isVertical());
    // The grip stays under the pointer.
    EXPECT_EQ(toolbar->panel()->geometry().top(), 400 - PresentationToolbar::kGripCentre);
    // Still vertical within 160 of the edge.
    dragTo(QPoint(150, 400), false);
    EXPECT_TRUE(model.isVertical());
    toolbar->dragEnded();
    ASSERT_EQ(log.docks.size(), 1u);
    ASSERT_TRUE(log.docks[0]);
    EXPECT_EQ(log.docks[0]->edge, PresentationToolbarDock::left);
    EXPECT_GE(log.docks[0]->along, 0);
    EXPECT_LE(log.docks[0]->along, 1);
    EXPECT_EQ(toolbar->panel()->geometry().left(), 12);
    EXPECT_TRUE(log.moves.empty());

    // Moved to another display, the dock keeps its edge and position.
    toolbar->moveTo(screens[1]);
    EXPECT_EQ(toolbar->dock(), PresentationToolbarDock::left);
    EXPECT_EQ(toolbar->panel()->geometry().left(), 1280 + 12);
    EXPECT_EQ(toolbar->hostScreen()->displayID, 2u);
}

TEST_F(PresentationToolbarWindowTest, ReleasingADockedBarAwayFromTheEdgesUndocksIt)
{
    toolbar->show(model, log.actions(), screens[0],
                  PresentationDockPlacement{PresentationToolbarDock::left, 0.5});
    const QRect docked = toolbar->panel()->geometry();
    pointer = docked.topLeft() + QPoint(20, PresentationToolbar::kGripCentre);
    dragTo(QPoint(640, 300));
    EXPECT_FALSE(model.isVertical());
    ASSERT_EQ(log.docks.size(), 1u);
    EXPECT_EQ(log.docks[0], std::nullopt);
    ASSERT_EQ(log.moves.size(), 1u);
    const QRect floating = toolbar->panel()->geometry();
    EXPECT_EQ(floating.size(), toolbar->barSize());
    EXPECT_GE(floating.left(), 12);
    EXPECT_LE(floating.right() + 1, 1280 - 12);
    EXPECT_GE(log.moves[0].x(), 0);
    EXPECT_LE(log.moves[0].x(), 1);
}

TEST_F(PresentationToolbarWindowTest, DragOutsideTheAllowedDisplaysLeavesThePanel)
{
    callbacks.allowedScreens = [this] { return std::vector{screens[0]}; };
    toolbar = std::make_unique<PresentationToolbar>(
        context, callbacks,
        PresentationToolbar::Environment{[this] { return screens; }, [this] { return pointer; }, {}, 4});
    toolbar->show(model, log.actions(), screens[0], std::nullopt);
    const QRect before = toolbar->panel()->geometry();
    pointer = QPoint(1500, 300);
    toolbar->drag(QPoint(40, 0));
    EXPECT_EQ(toolbar->panel()->geometry(), before);
}

TEST_F(PresentationToolbarWindowTest, ResetUndocksToTheDefaultPlace)
{
    toolbar->show(model, log.actions(), screens[0],
                  PresentationDockPlacement{PresentationToolbarDock::bottom, 0});
    toolbar->resetPosition();
    EXPECT_EQ(toolbar->dock(), std::nullopt);
    EXPECT_EQ(toolbar->panel()->geometry().top(), 12);
    ASSERT_EQ(log.docks.size(), 1u);
    EXPECT_EQ(log.docks[0], std::nullopt);
    ASSERT_EQ(log.moves.size(), 1u);
    EXPECT_NEAR(log.moves[0].x(), 0.5, 0.01);
    EXPECT_DOUBLE_EQ(log.moves[0].y(), 1);

    toolbar->close();
    EXPECT_FALSE(toolbar->hasPanel());
    toolbar->resetPosition();
    EXPECT_EQ(log.moves.size(), 1u);
}

} // namespace tulvo::presentationview_testing
