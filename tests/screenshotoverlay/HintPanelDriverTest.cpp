#include "screenshotoverlay/HintPanelDriver.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo::hint_panel_driver_test {

using annotation::AnnotationKind;
using annotation::AnnotationTool;
using Phase = HintPanelFacts::Phase;
using Mode = ScreenshotOverlay::Mode;
namespace rules = HintPanelRules;

HintPanelFacts choosing(std::function<void(HintPanelFacts&)> change = {})
{
    HintPanelFacts facts;
    facts.phase = Phase::drawing;
    facts.overlaySize = QSizeF(1440, 900);
    facts.isKeyWindow = true;
    if (change) change(facts);
    return facts;
}

HintPanelFacts annotating(std::function<void(HintEditorFacts&)> change = {}, Mode mode = Mode::annotate)
{
    HintPanelFacts facts;
    facts.phase = Phase::annotating;
    facts.mode = mode;
    facts.overlaySize = QSizeF(1440, 900);
    facts.committedSelection = QRectF(500, 300, 400, 300);
    HintEditorFacts editor;
    if (change) change(editor);
    facts.editor = editor;
    return facts;
}

struct StateCase {
    const char* name;
    HintPanelFacts facts;
    std::optional<HintPanelState> expected;
};

TEST(HintPanelRules, TheSituationDecidesTheHints)
{
    const std::vector<StateCase> cases{
        {"nothing chosen yet", choosing(), HintPanelState::idle(Mode::annotate)},
        {"text mode", choosing([](auto& f) { f.mode = Mode::captureText; }),
         HintPanelState::idle(Mode::captureText)},
        {"display without the keyboard", choosing([](auto& f) { f.isKeyWindow = false; }), std::nullopt},
        {"picking elements", choosing([](auto& f) {
             f.elementModeActive = true;
             f.liveSelection = QRectF(10, 10, 50, 50);
         }),
         HintPanelState::elementPick()},
        {"dragging", choosing([](auto& f) { f.liveSelection = QRectF(10, 10, 50, 50); }),
         HintPanelState::dragging()},
        {"waiting for the frozen picture",
         choosing([](auto& f) { f.pendingCaptureRect = QRectF(0, 0, 9, 9); }), std::nullopt},
        {"finished", choosing([](auto& f) { f.phase = Phase::finished; }), std::nullopt},
        {"annotating before the editor exists",
         [] {
             HintPanelFacts facts = annotating();
             facts.editor.reset();
             return facts;
         }(),
         std::nullopt},
        {"typing text wins over a selection", annotating([](auto& e) {
             e.isEditingText = true;
             e.ocrMode = true;
             e.hasSelection = true;
         }),
         HintPanelState::textEditing()},
        {"reading text", annotating([](auto& e) { e.ocrMode = true; }), HintPanelState::ocr()},
        {"a drawing tool", annotating([](auto& e) { e.tool = AnnotationTool::arrow; }),
         HintPanelState::tool(AnnotationTool::arrow)},
        {"the pointer with removable windows", annotating([](auto& e) { e.canRemoveWindows = true; }),
         HintPanelState::pointer(true)},
        {"removable windows count only when annotating",
         annotating([](auto& e) { e.canRemoveWindows = true; }, Mode::captureText),
         HintPanelState::pointer(false)},
        {"one text selected", annotating([](auto& e) {
             e.tool = AnnotationTool::rectangle;
             e.hasSelection = true;
             e.selectedKind = AnnotationKind::Case::text;
         }),
         HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case::text))},
        {"a selected id no element has", annotating([](auto& e) { e.hasSelection = true; }),
         HintPanelState::selected(SelectedHint::forKind(std::nullopt))},
        {"two elements selected", annotating([](auto& e) {
             e.hasSelection = true;
             e.selectedKind = AnnotationKind::Case::text;
             e.hasCoSelection = true;
         }),
         HintPanelState::selected(SelectedHint::generic())},
    };
    for (const StateCase& c : cases)
        EXPECT_EQ(rules::desiredState(c.facts, false), c.expected) << c.name;
    EXPECT_EQ(rules::desiredState(choosing(), true), std::nullopt) << "hidden by the user";
    EXPECT_EQ(rules::desiredState(annotating(), true), std::nullopt) << "hidden by the user";
}

TEST(HintPanelRules, ObstaclesKeepRoomAroundTheRegionAndMoreBelowIt)
{
    const QRectF region(100, 100, 200, 100);
    const QRectF guarded(80, 80, 240, 170); // 20 around, 30 more below (y down)

    EXPECT_EQ(rules::obstacles(choosing([&](auto& f) { f.liveSelection = region; })), std::vector{guarded});
    EXPECT_EQ(rules::obstacles(choosing([&](auto& f) {
                  f.keyboardCandidate = region;
                  f.pendingCaptureRect = region.translated(500, 0);
              })),
              (std::vector{guarded, guarded.translated(500, 0)}));

    // Annotating: the region waiting for the editor stands for the committed one.
    HintPanelFacts facts = annotating();
    facts.committedSelection = region.translated(0, 400);
    facts.pendingRegion = region;
    EXPECT_EQ(rules::obstacles(facts), std::vector{guarded});
    facts.pendingRegion.reset();
    EXPECT_EQ(rules::obstacles(facts), std::vector{guarded.translated(0, 400)});
    // Rectangles of the other phase do not count.
    facts.liveSelection = QRectF(0, 0, 50, 50);
    EXPECT_EQ(rules::obstacles(facts).size(), 1u);

    HintPanelFacts chrome = choosing([](auto& f) {
        f.toolbarFrame = QRectF(100, 700, 300, 40);
        f.loupePoint = QPointF(1000, 500);
    });
    EXPECT_EQ(rules::obstacles(chrome), (std::vector{QRectF(92, 692, 316, 56), QRectF(870, 370, 260, 260)}));
    EXPECT_TRUE(rules::obstacles(choosing()).empty());
}

TEST(HintPanelRules, ThePanelStandsInAFreeCornerAndStaysWhileItIsFree)
{
    const QSizeF panel(200, 100);
    const QSizeF overlay(1000, 800);
    EXPECT_EQ(rules::origin(HintCorner::bottomLeft, panel, overlay), QPointF(24, 676));
    EXPECT_EQ(rules::origin(HintCorner::bottomRight, panel, overlay), QPointF(776, 676));
    EXPECT_EQ(rules::origin(HintCorner::topLeft, panel, overlay), QPointF(24, 24));
    EXPECT_EQ(rules::origin(HintCorner::topRight, panel, overlay), QPointF(776, 24));

    const QRectF overBottomLeft(0, 600, 300, 200);
    const QRectF overBottomRight(700, 600, 300, 200);
    const QRectF overTopLeft(0, 0, 300, 200);
    const QRectF overTopRight(700, 0, 300, 200);

    EXPECT_EQ(rules::chooseCorner(panel, overlay, {}, std::nullopt), HintCorner::bottomLeft);
    EXPECT_EQ(rules::chooseCorner(panel, overlay, {overBottomLeft}, std::nullopt), HintCorner::bottomRight);
    EXPECT_EQ(rules::chooseCorner(panel, overlay, {overBottomLeft, overBottomRight}, std::nullopt),
              HintCorner::topLeft);
    EXPECT_EQ(
        rules::chooseCorner(panel, overlay, {overBottomLeft, overBottomRight, overTopLeft}, std::nullopt),
        HintCorner::topRight);
    EXPECT_EQ(rules::chooseCorner(panel, overlay,
                                  {overBottomLeft, overBottomRight, overTopLeft, overTopRight}, std::nullopt),
              std::nullopt);
    // A free current corner is kept even when an earlier one is free too.
    EXPECT_EQ(rules::chooseCorner(panel, overlay, {}, HintCorner::topRight), HintCorner::topRight);
    EXPECT_EQ(rules::chooseCorner(panel, overlay, {overTopRight}, HintCorner::topRight),
              HintCorner::bottomLeft);
    // An obstacle that only touches the panel's edge leaves the corner free.
    EXPECT_EQ(rules::chooseCorner(panel, overlay, {QRectF(0, 0, 24, 800)}, std::nullopt),
              HintCorner::bottomLeft);
}

TEST(HintPanelRules, ADisplayTooSmallForThePanelAndItsInsetsShowsNone)
{
    const QSizeF panel(200, 100);
    EXPECT_EQ(rules::chooseCorner(panel, QSizeF(248, 800), {}, std::nullopt), std::nullopt);
    EXPECT_EQ(rules::chooseCorner(panel, QSizeF(1000, 148), {}, std::nullopt), std::nullopt);
    EXPECT_EQ(rules::chooseCorner(panel, QSizeF(249, 149), {}, std::nullopt), HintCorner::bottomLeft);
}

// A panel that records what the driver does with it; fades end when the test says so.
class RecordingSurface final : public HintPanelSurface {
public:
    struct Fade {
        double alpha;
        double seconds;
    };

    void raise() override { ++raises; }
    QSizeF apply(const HintPanelState& state) override
    {
        applied.push_back(state);
        return panelSize;
    }
    QSizeF size() const override { return raises > 0 ? panelSize : QSizeF(); }
    double targetAlpha() const override { return alpha; }
    void moveTo(QPointF topLeft) override { origins.push_back(topLeft); }
    void fadeTo(double target, double seconds, std::function<void()> done) override
    {
        alpha = target;
        fades.push_back({target, seconds});
        pendingDone = std::move(done);
    }
    // The running fade reaches its end.
    void finishFade()
    {
        if (auto done = std::exchange(pendingDone, {})) done();
    }

    QSizeF panelSize{200, 100};
    int raises = 0;
    double alpha = 0;
    std::vector<HintPanelState> applied;
    std::vector<QPointF> origins;
    std::vector<Fade> fades;
    std::function<void()> pendingDone;
};

class HintPanelDriverTest : public ::testing::Test {
protected:
    HintPanelDriverTest()
    {
        auto recording = std::make_unique<RecordingSurface>();
        surface = recording.get();
        driver =
            std::make_unique<HintPanelDriver>(queue, settings.service.get(), std::move(recording), [this] {
                ++factReads;
                return facts;
            });
        facts.overlaySize = QSizeF(1000, 800);
    }

    void refreshNow()
    {
        driver->scheduleRefresh();
        queue->runPending();
    }

    // The user's switch, as Ctrl+/ on the overlay sets it.
    void hide(bool hidden) { settings.service->set(&ScreenshotOverlaySettings::hintPanelHidden, hidden); }

    settings_testing::SettingsRig settings;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    HintPanelFacts facts = choosing();
    int factReads = 0;
    RecordingSurface* surface = nullptr;
    std::unique_ptr<HintPanelDriver> driver;
};

TEST_F(HintPanelDriverTest, RequestsInOnePassMakeOneRefreshAfterTheCurrentEvent)
{
    driver->scheduleRefresh();
    driver->scheduleRefresh();
    EXPECT_EQ(factReads, 0) << "nothing happens inside the request";
    queue->runPending();
    EXPECT_EQ(factReads, 1);
    driver->scheduleRefresh();
    queue->runPending();
    EXPECT_EQ(factReads, 2) << "a request after the refresh asks again";
}

TEST_F(HintPanelDriverTest, ARefreshStillQueuedWhenTheDriverGoesDoesNothing)
{
    driver->scheduleRefresh();
    driver.reset();
    queue->runPending();
    EXPECT_EQ(factReads, 0);
}

TEST_F(HintPanelDriverTest, TheFirstHintsFadeInInTheBottomLeftCorner)
{
    refreshNow();
    EXPECT_EQ(surface->applied, std::vector{HintPanelState::idle(Mode::annotate)});
    EXPECT_EQ(surface->origins, std::vector{QPointF(24, 676)});
    ASSERT_EQ(surface->fades.size(), 1u);
    EXPECT_EQ(surface->fades[0].alpha, 1);
    EXPECT_DOUBLE_EQ(surface->fades[0].seconds, 0.15);
    EXPECT_EQ(driver->corner(), HintCorner::bottomLeft);

    // The same hints again change nothing on screen.
    refreshNow();
    EXPECT_EQ(surface->applied.size(), 1u);
    EXPECT_EQ(surface->fades.size(), 1u);
}

TEST_F(HintPanelDriverTest, TheUsersChoiceToHideThePanelHoldsUntilCleared)
{
    hide(true);
    refreshNow();
    EXPECT_EQ(surface->raises, 0) << "no panel is even made";
    EXPECT_TRUE(surface->fades.empty());

    hide(false);
    refreshNow();
    EXPECT_EQ(surface->alpha, 1);

    // Hidden while on screen: it fades out and keeps its hints for later.
    hide(true);
    refreshNow();
    EXPECT_EQ(surface->alpha, 0);
    EXPECT_DOUBLE_EQ(surface->fades.back().seconds, 0.12);
    EXPECT_EQ(driver->corner(), std::nullopt);
    EXPECT_EQ(driver->state(), HintPanelState::idle(Mode::annotate));
}

TEST_F(HintPanelDriverTest, ARegionDraggedOverThePanelMovesItToTheNextFreeCorner)
{
    refreshNow();
    surface->finishFade();
    facts.liveSelection = QRectF(10, 500, 300, 250);
    refreshNow();
    EXPECT_EQ(driver->state(), HintPanelState::dragging());
    EXPECT_EQ(driver->corner(), HintCorner::bottomRight);
    ASSERT_EQ(surface->fades.size(), 2u);
    EXPECT_EQ(surface->fades[1].alpha, 0);
    EXPECT_DOUBLE_EQ(surface->fades[1].seconds, 0.12);
    EXPECT_EQ(surface->origins.size(), 1u) << "it moves only once it has faded out";

    surface->finishFade();
    EXPECT_EQ(surface->origins.back(), QPointF(776, 676));
    ASSERT_EQ(surface->fades.size(), 3u);
    EXPECT_EQ(surface->fades[2].alpha, 1);
    EXPECT_DOUBLE_EQ(surface->fades[2].seconds, 0.12);
}

TEST_F(HintPanelDriverTest, AHideDuringAMoveKeepsThePanelWhereItWas)
{
    refreshNow();
    facts.liveSelection = QRectF(10, 500, 300, 250);
    refreshNow();
    std::function<void()> staleMove = std::exchange(surface->pendingDone, {});
    ASSERT_TRUE(staleMove);

    facts.liveSelection = QRectF(0, 0, 1000, 800); // covers every corner
    refreshNow();
    EXPECT_EQ(driver->corner(), std::nullopt);
    const std::size_t fades = surface->fades.size();
    const std::size_t origins = surface->origins.size();
    staleMove();
    EXPECT_EQ(surface->fades.size(), fades) << "the earlier move no longer applies";
    EXPECT_EQ(surface->origins.size(), origins);
}

TEST_F(HintPanelDriverTest, APanelThatNoLongerFitsIsHiddenAndComesBackInPlace)
{
    refreshNow();
    facts.overlaySize = QSizeF(240, 800);
    refreshNow();
    EXPECT_EQ(surface->alpha, 0);
    EXPECT_EQ(driver->corner(), std::nullopt);

    facts.overlaySize = QSizeF(1000, 800);
    refreshNow();
    EXPECT_EQ(surface->alpha, 1);
    EXPECT_DOUBLE_EQ(surface->fades.back().seconds, 0.15);
    EXPECT_EQ(surface->origins.back(), QPointF(24, 676));
    EXPECT_EQ(surface->applied.size(), 1u) << "its hints were kept";
}

TEST_F(HintPanelDriverTest, OnlyTheDisplayWithTheKeyboardShowsHintsWhileChoosing)
{
    facts.isKeyWindow = false;
    refreshNow();
    EXPECT_EQ(surface->raises, 0);
    facts.isKeyWindow = true;
    refreshNow();
    EXPECT_EQ(surface->alpha, 1);
}

} // namespace tulvo::hint_panel_driver_test
