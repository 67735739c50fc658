#include "recordingsession/RecordingAnnotationController.h"
#include "editor/AnnotationElementClipboard.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/FakeRecordingAnnotationWindows.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "livedrawing/LiveDrawingHostRig.h"
#include "platform/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo::recording_annotation_testing {

using Mode = RecordingAnnotationController::Mode;
namespace colors = annotation::colors;

inline const QRect kRegion(100, 120, 640, 360);
inline const QRect kHUD(300, 500, 420, 46);

// Key codes of the letters and digits the tests type (the stored key-code vocabulary).
namespace keys {
constexpr std::uint16_t a = 0, e = 14, z = 6, p = 35, r = 15, q = 12, h = 4, x = 7, one = 18, two = 19;
} // namespace keys

class RecordingAnnotationControllerTest : public ::testing::Test {
public:
    RecordingAnnotationControllerTest()
    {
        controller = std::make_unique<RecordingAnnotationController>(
            RecordingAnnotationController::Deps{.windows = windows,
                                                .keyboard = keyboard.monitor(),
                                                .mainQueue = mainQueue,
                                                .pasteboard = pasteboard});
        controller->onModeChange = [this] { ++modeChanges; };
    }

    // Prepared the way the recording session does it, with Super as the draw modifier.
    void prepare(std::optional<std::uint64_t> drawModifier = KeyFlags::control)
    {
        controller->drawModifier = drawModifier;
        controller->prepare(kRegion);
        controller->hudFrameProvider = [this] { return hud; };
    }

    // A modifier change seen by the desktop-wide watcher, a moment after the last.
    void modifiers(std::uint64_t flags) { keyboard.modifiers(flags, 0.01); }
    // A key press typed into the overlay; true when the controller took it.
    bool ownKey(std::uint16_t keyCode, std::uint64_t flags = 0)
    {
        return controller->handleOwnKeyPress(PresentationKeyPress::fromKeyCode(keyCode, flags));
    }
    void globalKey(std::uint16_t keyCode, std::uint64_t flags = 0) { keyboard.key(keyCode, flags); }
    FakeRecordingAnnotationWindows::Overlay& overlay() { return *windows.overlay; }
    LiveAnnotationCanvas& canvas() { return windows.overlay->canvas(); }
    std::size_t inkCount() { return canvas().document().elements.size(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    editor::AnnotationElementClipboard elementClipboard;
    FakeRecordingAnnotationWindows windows{LiveCanvasServices{mainQueue, clock, &elementClipboard}};
    FakeEditorClipboard pasteboard;
    livedrawing_testing::LiveDrawingKeyboardRig keyboard{clock};
    std::unique_ptr<RecordingAnnotationController> controller;
    std::optional<QRect> hud = kHUD;
    int modeChanges = 0;
};

TEST_F(RecordingAnnotationControllerTest, PreparesOneClickThroughOverlayOverTheRegionAndWatchesTheKeyboard)
{
    EXPECT_EQ(controller->overlayWindowID(), std::nullopt);
    prepare();
    prepare();
    EXPECT_EQ(windows.overlaysMade, 1);
    EXPECT_EQ(overlay().frame(), kRegion);
    EXPECT_TRUE(overlay().ignoresMouse);
    EXPECT_FALSE(canvas().isDrawingEnabled);
    EXPECT_TRUE(canvas().selectionRequiresCommand);
    EXPECT_EQ(controller->overlayWindowID(), windows.overlayID);
    EXPECT_EQ(windows.toolbarsMade, 0);
    EXPECT_TRUE(keyboard.isWatching());
    EXPECT_EQ(controller->mode(), Mode::off);
}

TEST_F(RecordingAnnotationControllerTest, HoldingTheDrawModifierAloneDrawsUntilReleased)
{
    prepare();
    modifiers(KeyFlags::control);
    EXPECT_EQ(controller->mode(), Mode::transient);
    EXPECT_FALSE(overlay().ignoresMouse);
    EXPECT_TRUE(canvas().isDrawingEnabled);
    EXPECT_TRUE(overlay().drawingCursor);
    ASSERT_NE(windows.toolbar, nullptr);
    EXPECT_TRUE(windows.toolbar->visible);
    EXPECT_EQ(windows.toolbar->anchor, kHUD);

    overlay().drawStroke();
    EXPECT_EQ(inkCount(), 1u);

    // Adding Shift keeps drawing on.
    modifiers(KeyFlags::control | KeyFlags::shift);
    EXPECT_EQ(controller->mode(), Mode::transient);
    modifiers(0);
    EXPECT_EQ(controller->mode(), Mode::off);
    EXPECT_TRUE(overlay().ignoresMouse);
    EXPECT_FALSE(canvas().isDrawingEnabled);
    EXPECT_FALSE(windows.toolbar->visible);
    EXPECT_EQ(modeChanges, 2);
    // The ink stays while drawing is off; clicks no longer draw.
    overlay().drawStroke({200, 200}, {300, 260});
    EXPECT_EQ(inkCount(), 1u);
}

TEST_F(RecordingAnnotationControllerTest, TheDrawModifierWithAnotherModifierOrWithoutASettingDoesNotDraw)
{
    struct Case {
        const char* name;
        std::optional<std::uint64_t> drawModifier;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {"Super+Shift from the start", KeyFlags::control, KeyFlags::control | KeyFlags::shift},
        {"Super with Caps Lock", KeyFlags::control, KeyFlags::control | PresentationKeyPress::kCapsLock},
        {"another modifier", KeyFlags::control, KeyFlags::option},
        {"no draw modifier set", std::nullopt, KeyFlags::control},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->close();
        controller = std::make_unique<RecordingAnnotationController>(
            RecordingAnnotationController::Deps{.windows = windows,
                                                .keyboard = keyboard.monitor(),
                                                .mainQueue = mainQueue,
                                                .pasteboard = pasteboard});
        prepare(c.drawModifier);
        modifiers(c.flags);
        EXPECT_EQ(controller->mode(), Mode::off);
        modifiers(0);
    }
}

TEST_F(RecordingAnnotationControllerTest, LockedDrawingSurvivesTheModifierAndEndsWithToggleOrEscape)
{
    prepare();
    modifiers(KeyFlags::control);
    controller->toggleLocked();
    EXPECT_EQ(controller->mode(), Mode::locked);
    modifiers(0);
    EXPECT_EQ(controller->mode(), Mode::locked);
    EXPECT_TRUE(canvas().isDrawingEnabled);

    controller->toggleLocked();
    EXPECT_EQ(controller->mode(), Mode::off);
    controller->toggleLocked();
    overlay().drawStroke();
    canvas().selectAllElements();
    // The first Escape drops the selection, the second turns drawing off.
    EXPECT_TRUE(ownKey(KeyCodes::escape));
    EXPECT_FALSE(canvas().hasSelection());
    EXPECT_EQ(controller->mode(), Mode::locked);
    EXPECT_TRUE(ownKey(KeyCodes::escape));
    EXPECT_EQ(controller->mode(), Mode::off);
    // Escape while transient is not taken.
    modifiers(KeyFlags::control);
    EXPECT_FALSE(ownKey(KeyCodes::escape));
    EXPECT_EQ(controller->mode(), Mode::transient);
}

TEST_F(RecordingAnnotationControllerTest, SuspendingTurnsDrawingOffAndBlocksItUntilResumed)
{
    prepare();
    controller->toggleLocked();
    modeChanges = 0;
    controller->setSuspended(true);
    EXPECT_EQ(controller->mode(), Mode::off);
    // Once for the mode, once for the suspension.
    EXPECT_EQ(modeChanges, 2);
    controller->toggleLocked();
    modifiers(KeyFlags::control);
    EXPECT_EQ(controller->mode(), Mode::off);
    modifiers(0);
    controller->setSuspended(false);
    EXPECT_EQ(modeChanges, 3);
    EXPECT_EQ(controller->mode(), Mode::off);
    controller->toggleLocked();
    EXPECT_EQ(controller->mode(), Mode::locked);
}

TEST_F(RecordingAnnotationControllerTest, TurningDrawingOffCommitsAHalfDrawnStrokeAndGivesTheKeysBack)
{
    prepare();
    controller->toggleLocked();
    overlay().keyWindow = true;
    canvas().mouseDown(LivePointerEvent{{10, 10}, {}, 1});
    canvas().mouseDragged(LivePointerEvent{{90, 60}, {}, 1});
    controller->toggleLocked();
    EXPECT_EQ(canvas().state().dragMode, LiveAnnotationCanvas::DragMode::none());
    EXPECT_EQ(inkCount(), 1u);
    EXPECT_EQ(overlay().resignations, 1);
}

TEST_F(RecordingAnnotationControllerTest, TheToolbarIsMadeOnceAndFollowsTheHeadsUpDisplay)
{
    prepare();
    hud.reset();
    controller->toggleLocked();
    // Without a heads-up display frame the toolbar goes next to the overlay.
    EXPECT_EQ(windows.toolbar->anchor, kRegion);
    controller->toggleLocked();
    hud = QRect(50, 50, 420, 46);
    controller->toggleLocked();
    EXPECT_EQ(windows.toolbarsMade, 1);
    EXPECT_EQ(windows.toolbar->anchor, *hud);
    EXPECT_TRUE(windows.toolbar->visible);

    controller->toggleLocked();
    const QRect moved = kRegion.translated(40, -20);
    hud = QRect(60, 30, 420, 46);
    controller->follow(moved);
    EXPECT_EQ(overlay().frame(), moved);
    // Moved while hidden, and still hidden.
    EXPECT_EQ(windows.toolbar->anchor, *hud);
    EXPECT_FALSE(windows.toolbar->visible);
}

TEST_F(RecordingAnnotationControllerTest, ToolbarButtonsReachTheCanvasAndTheModel)
{
    prepare();
    controller->toggleLocked();
    const LiveDrawingToolbarActions& actions = windows.toolbar->actions;
    EXPECT_EQ(windows.toolbar->model, &controller->toolbarModel());

    actions.selectTool(annotation::AnnotationTool::rectangle);
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::rectangle);
    EXPECT_EQ(controller->toolbarModel().tool(), annotation::AnnotationTool::rectangle);
    actions.selectColor(colors::blue);
    EXPECT_EQ(canvas().state().currentColor, colors::blue);
    EXPECT_EQ(controller->toolbarModel().color(), colors::blue);

    overlay().drawStroke();
    overlay().drawStroke({200, 150}, {260, 220});
    EXPECT_EQ(inkCount(), 2u);
    actions.undo();
    EXPECT_EQ(inkCount(), 1u);
    actions.clear();
    EXPECT_EQ(inkCount(), 0u);

    int cycled = 0;
    controller->onCycleBackdrop = [&] { ++cycled; };
    actions.cycleBackdrop();
    EXPECT_EQ(cycled, 1);
    controller->showBackdrop(LiveAnnotationBackdrop::whiteboard);
    EXPECT_EQ(controller->toolbarModel().backdrop(), LiveAnnotationBackdrop::whiteboard);
}

TEST_F(RecordingAnnotationControllerTest, ToolAndColourChoicesBeforePreparingStillReachTheModel)
{
    controller->selectTool(annotation::AnnotationTool::laser);
    controller->selectColor(colors::green);
    controller->toggleLocked();
    EXPECT_EQ(controller->mode(), Mode::off);
    EXPECT_EQ(controller->toolbarModel().tool(), annotation::AnnotationTool::laser);
    EXPECT_EQ(controller->toolbarModel().color(), colors::green);
    // The canvas made afterwards starts with them.
    prepare();
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::laser);
    EXPECT_EQ(canvas().state().currentColor, colors::green);
}

TEST_F(RecordingAnnotationControllerTest, TabCyclesThePaletteBothWaysFromAnyColour)
{
    prepare();
    // Tab while drawing is off is left to the application in front.
    EXPECT_FALSE(ownKey(KeyCodes::tab));
    controller->toggleLocked();

    struct Case {
        annotation::RGBAColor from;
        bool backward;
        annotation::RGBAColor to;
    };
    const annotation::RGBAColor custom{0.5, 0.5, 0.5, 1};
    const Case cases[] = {
        {colors::red, false, colors::yellow}, {colors::red, true, colors::black},
        {colors::black, false, colors::red},  {custom, false, colors::red},
        {custom, true, colors::red},
    };
    for (const Case& c : cases) {
        controller->selectColor(c.from);
        EXPECT_TRUE(ownKey(KeyCodes::tab, c.backward ? KeyFlags::shift : 0));
        EXPECT_EQ(controller->toolbarModel().color(), c.to);
        EXPECT_EQ(canvas().state().currentColor, c.to);
    }
}

TEST_F(RecordingAnnotationControllerTest, ClearingAllGoesBackToTheToolUsedBeforeTheEraser)
{
    prepare();
    controller->toggleLocked();
    controller->selectTool(annotation::AnnotationTool::arrow);
    clock->advance(0.31);
    controller->selectTool(annotation::AnnotationTool::eraser);
    clock->advance(0.31);
    controller->clearAll();
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::arrow);

    // Cleared within 0.3 s of choosing the eraser: the same.
    controller->selectTool(annotation::AnnotationTool::eraser);
    controller->clearAll();
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::arrow);

    // A tool replaced within 0.3 s is never remembered.
    clock->advance(0.31);
    controller->selectTool(annotation::AnnotationTool::rectangle);
    clock->advance(0.1);
    controller->selectTool(annotation::AnnotationTool::text);
    clock->advance(0.31);
    controller->clearAll();
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::text);
    EXPECT_EQ(controller->previousSavedTool(), annotation::AnnotationTool::arrow);
}

TEST_F(RecordingAnnotationControllerTest, KeysWhileDrawingChooseToolsEditInkAndToggleEffects)
{
    prepare();
    std::vector<int> toggled;
    controller->effectRowsProvider = [] {
        return std::vector<LiveContextMenuEffectRow>{
            {7, QStringLiteral("Spotlight"), false, LiveContextMenuEffectRow::digitKey(0)},
            {8, QStringLiteral("Ripple"), true, LiveContextMenuEffectRow::digitKey(1)},
        };
    };
    controller->onToggleEffect = [&](int id) { toggled.push_back(id); };

    // Nothing is taken while drawing is off.
    EXPECT_FALSE(ownKey(keys::r));
    EXPECT_FALSE(ownKey(keys::one));
    controller->toggleLocked();

    EXPECT_TRUE(ownKey(keys::r));
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::rectangle);
    EXPECT_TRUE(ownKey(keys::q));
    EXPECT_EQ(controller->toolbarModel().tool(), annotation::AnnotationTool::laser);
    // The highlighter is no recording tool.
    EXPECT_FALSE(ownKey(keys::h));
    EXPECT_TRUE(ownKey(keys::p));

    EXPECT_TRUE(ownKey(keys::two));
    EXPECT_TRUE(ownKey(keys::one));
    EXPECT_EQ(toggled, (std::vector<int>{8, 7}));
    EXPECT_FALSE(ownKey(keys::one, KeyFlags::shift));

    overlay().drawStroke();
    overlay().drawStroke({200, 150}, {260, 220});
    EXPECT_TRUE(ownKey(keys::z, KeyFlags::command));
    EXPECT_EQ(inkCount(), 1u);
    EXPECT_TRUE(ownKey(keys::z, KeyFlags::command | KeyFlags::shift));
    EXPECT_EQ(inkCount(), 2u);
    EXPECT_FALSE(ownKey(keys::z, KeyFlags::shift));
    // With Caps Lock the single-letter and undo keys are not recognised.
    EXPECT_FALSE(ownKey(keys::z, KeyFlags::command | PresentationKeyPress::kCapsLock));
    EXPECT_FALSE(ownKey(keys::r, PresentationKeyPress::kCapsLock));
    EXPECT_EQ(inkCount(), 2u);

    controller->selectTool(annotation::AnnotationTool::arrow);
    EXPECT_TRUE(ownKey(keys::e, KeyFlags::shift));
    EXPECT_EQ(inkCount(), 0u);
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::arrow);
}

TEST_F(RecordingAnnotationControllerTest, SelectionKeysCutDeleteAndNudgeButLeaveAnEmptyCutAlone)
{
    prepare();
    controller->toggleLocked();
    EXPECT_FALSE(ownKey(keys::x, KeyFlags::command));
    overlay().drawStroke();
    EXPECT_TRUE(ownKey(keys::a, KeyFlags::command));
    ASSERT_TRUE(canvas().hasSelection());
    const annotation::Rect before = canvas().document().elements.front().geometry.boundingBox();
    EXPECT_TRUE(ownKey(KeyCodes::downArrow));
    EXPECT_TRUE(ownKey(KeyCodes::rightArrow, KeyFlags::shift));
    const annotation::Rect after = canvas().document().elements.front().geometry.boundingBox();
    EXPECT_DOUBLE_EQ(after.origin.x - before.origin.x, 10);
    EXPECT_DOUBLE_EQ(after.origin.y - before.origin.y, 1);

    EXPECT_TRUE(ownKey(keys::x, KeyFlags::command));
    EXPECT_EQ(inkCount(), 0u);
    // What was cut comes back with Ctrl+V.
    EXPECT_TRUE(ownKey(KeyCodes::v, KeyFlags::command));
    EXPECT_EQ(inkCount(), 1u);
    EXPECT_TRUE(canvas().hasSelection());
    EXPECT_TRUE(ownKey(KeyCodes::deleteBackward));
    EXPECT_EQ(inkCount(), 0u);
}

TEST_F(RecordingAnnotationControllerTest, GlobalKeysAreReadOnlyWhileTheOverlayDoesNotHoldTheKeyboard)
{
    prepare();
    controller->toggleLocked();
    globalKey(keys::r);
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::rectangle);
    overlay().keyWindow = true;
    globalKey(keys::q);
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::rectangle);
}

TEST_F(RecordingAnnotationControllerTest, TypingTextTakesNoKeysAndEndsWhenTransientDrawingEnds)
{
    prepare();
    modifiers(KeyFlags::control);
    controller->selectTool(annotation::AnnotationTool::text);
    canvas().mouseDown(LivePointerEvent{{40, 40}, {}, 1});
    canvas().mouseUp(LivePointerEvent{{40, 40}, {}, 1});
    ASSERT_TRUE(canvas().isEditingText());
    EXPECT_FALSE(ownKey(keys::r));
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::text);
    modifiers(0);
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(controller->mode(), Mode::off);
    EXPECT_TRUE(overlay().ignoresMouse);
}

TEST_F(RecordingAnnotationControllerTest, TheContextMenuOffersTheRecordingToolsBackdropsAndEffectsOnly)
{
    prepare();
    EXPECT_EQ(controller->contextMenuEnvironment(canvas()), std::nullopt);
    const std::vector<LiveContextMenuEffectRow> rows{{3, QStringLiteral("Ripple"), true, std::nullopt}};
    controller->effectRowsProvider = [&] { return rows; };
    controller->toggleLocked();
    controller->showBackdrop(LiveAnnotationBackdrop::blackboard);

    LiveContextMenuEnvironment expected;
    expected.tools.assign(LiveTools::recordingTools.begin(), LiveTools::recordingTools.end());
    expected.backdrop = LiveAnnotationBackdrop::blackboard;
    expected.offersBackdrop = true;
    expected.effects = rows;
    EXPECT_EQ(controller->contextMenuEnvironment(canvas()), expected);

    std::optional<LiveAnnotationBackdrop> chosenBackdrop;
    std::optional<int> toggledEffect;
    controller->onSetBackdrop = [&](LiveAnnotationBackdrop backdrop) { chosenBackdrop = backdrop; };
    controller->onToggleEffect = [&](int id) { toggledEffect = id; };
    controller->perform(LiveContextMenuAction::color(colors::white), canvas());
    controller->perform(LiveContextMenuAction::tool(annotation::AnnotationTool::eraser), canvas());
    controller->perform(LiveContextMenuAction::backdrop(LiveAnnotationBackdrop::whiteboard), canvas());
    controller->perform(LiveContextMenuAction::effect(3), canvas());
    EXPECT_EQ(controller->toolbarModel().color(), colors::white);
    EXPECT_EQ(canvas().tool, annotation::AnnotationTool::eraser);
    EXPECT_EQ(chosenBackdrop, LiveAnnotationBackdrop::whiteboard);
    EXPECT_EQ(toggledEffect, 3);
}

TEST_F(RecordingAnnotationControllerTest, ModifiersAreLeftAloneWhileAMenuIsOpenAndReadAgainAfter)
{
    prepare();
    windows.menuTracking = true;
    modifiers(KeyFlags::control);
    EXPECT_EQ(controller->mode(), Mode::off);
    windows.menuTracking = false;
    // Super is the draw modifier here.
    windows.heldModifiers = Qt::MetaModifier;
    controller->contextMenuDidClose(canvas());
    EXPECT_EQ(controller->mode(), Mode::transient);
}

TEST_F(RecordingAnnotationControllerTest, ClosingRemovesEveryWindowAndTheInkAndStopsWatching)
{
    prepare();
    controller->toggleLocked();
    overlay().drawStroke();
    controller->selectTool(annotation::AnnotationTool::text);
    canvas().mouseDown(LivePointerEvent{{40, 40}, {}, 1});
    canvas().mouseUp(LivePointerEvent{{40, 40}, {}, 1});
    ASSERT_EQ(windows.liveWindows, 2);
    modeChanges = 0;

    controller->close();
    EXPECT_EQ(windows.liveWindows, 0);
    EXPECT_FALSE(keyboard.isWatching());
    EXPECT_EQ(controller->mode(), Mode::off);
    EXPECT_EQ(modeChanges, 0);
    EXPECT_EQ(controller->overlayWindowID(), std::nullopt);
    EXPECT_FALSE(controller->hasStrokes());

    // Inert afterwards: the tool timer never fires and nothing comes back.
    clock->advance(1);
    EXPECT_EQ(controller->savedTool(), annotation::AnnotationTool::freehand);
    controller->toggleLocked();
    modifiers(KeyFlags::control);
    EXPECT_EQ(controller->mode(), Mode::off);
    EXPECT_EQ(windows.liveWindows, 0);
}

} // namespace tulvo::recording_annotation_testing
