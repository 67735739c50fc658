#include "livedrawing/LiveDrawingControls.h"
#include "livedrawing/LiveDrawingKeyboard.h"

#include "LiveDrawingHostRig.h"

#include "core/Lifetime.h"
#include "editor/AnnotationElementClipboard.h"
#include "fakes/ManualMainQueue.h"
#include "liveoverlay/LiveContextMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::livedrawing_testing {

constexpr std::uint16_t kKeyA = 0;

// A host with two surfaces that records what its keyboard and its controls hand it.
class RecordingHost final : public LiveDrawingKeyboard::Host, public LiveDrawingControls {
public:
    explicit RecordingHost(const LiveCanvasServices& services)
        : left(QRect(0, 0, 400, 300), services, 1), right(QRect(400, 0, 400, 300), services, 2)
    {
    }

    std::vector<LiveDrawingSurface*> drawingSurfaces() override { return {&left, &right}; }
    void drawModifiersChanged(std::uint64_t flags, double timestamp) override
    {
        changes.push_back({flags, timestamp});
    }
    void desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags) override
    {
        keys.push_back({keyCode, flags});
    }

    void selectTool(annotation::AnnotationTool tool) override
    {
        calls.push_back("tool " + rawName(tool).toStdString());
    }
    void selectColor(const annotation::RGBAColor& color) override
    {
        calls.push_back(color == annotation::colors::blue ? "color blue" : "color other");
    }
    void undo() override { calls.push_back("undo"); }
    void clearAll() override { calls.push_back("clear"); }
    void cycleBackdrop() override { calls.push_back("cycle backdrop"); }
    void setBackdrop(LiveAnnotationBackdrop backdrop) override
    {
        calls.push_back(backdrop == LiveAnnotationBackdrop::blackboard ? "backdrop blackboard"
                                                                       : "backdrop other");
    }
    void toggleEffectItem(int id) override { calls.push_back("effect " + std::to_string(id)); }

    struct Change {
        std::uint64_t flags;
        double timestamp;
    };
    struct Key {
        std::uint16_t keyCode;
        std::uint64_t flags;
    };
    FakeDrawingSurface<> left;
    FakeDrawingSurface<> right;
    std::vector<Change> changes;
    std::vector<Key> keys;
    std::vector<std::string> calls;
};

class LiveDrawingHostTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    editor::AnnotationElementClipboard elementClipboard;
    RecordingHost host{LiveCanvasServices{mainQueue, clock, &elementClipboard}};
    LiveDrawingKeyboardRig rig{clock};
};

TEST_F(LiveDrawingHostTest, TheKeyboardReachesTheHostOnlyWhileStartedAndEachChangeOnce)
{
    auto keyboard = std::make_unique<LiveDrawingKeyboard>(rig.monitor(), host);
    rig.modifiers(KeyFlags::control, 0.1);
    rig.key(kKeyA);
    EXPECT_FALSE(rig.isWatching());
    EXPECT_TRUE(host.changes.empty());

    keyboard->start();
    keyboard->start();
    EXPECT_TRUE(keyboard->isStarted());
    EXPECT_TRUE(rig.isWatching());
    rig.modifiers(KeyFlags::control, 0.1);
    // The same change reported again (same time stamp) counts once.
    rig.repeatModifiers(0);
    rig.modifiers(0, 0.1);
    ASSERT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.changes[0].flags, KeyFlags::control);
    EXPECT_LT(host.changes[0].timestamp, host.changes[1].timestamp);
    rig.key(kKeyA, KeyFlags::shift);
    ASSERT_EQ(host.keys.size(), 1u);
    EXPECT_EQ(host.keys[0].flags, KeyFlags::shift);

    keyboard->stop();
    EXPECT_FALSE(rig.isWatching());
    rig.modifiers(KeyFlags::option, 0.1);
    rig.key(kKeyA);
    EXPECT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.keys.size(), 1u);

    // Gone while started: the watcher is let go and reaches nothing.
    keyboard->start();
    keyboard.reset();
    EXPECT_FALSE(rig.isWatching());
}

TEST_F(LiveDrawingHostTest, KeysTypedIntoAnOwnSurfaceAreLeftToIt)
{
    LiveDrawingKeyboard keyboard(rig.monitor(), host);
    keyboard.start();
    host.right.keyWindow = true;
    rig.key(kKeyA);
    EXPECT_TRUE(host.keys.empty());
    host.right.keyWindow = false;
    rig.key(kKeyA);
    EXPECT_EQ(host.keys.size(), 1u);
}

TEST(LiveDrawingKeyboardRuleTest, TheDrawModifierCountsAloneToStartAndWithOthersWhileDrawing)
{
    const struct {
        const char* name;
        std::optional<std::uint64_t> drawModifier;
        std::uint64_t flags;
        bool drawing;
        bool held;
    } cases[] = {
        {"alone", KeyFlags::control, KeyFlags::control, false, true},
        {"with a device bit", KeyFlags::control, KeyFlags::control | 0x2, false, true},
        {"with Shift, to start", KeyFlags::control, KeyFlags::control | KeyFlags::shift, false, false},
        {"with Shift, while drawing", KeyFlags::control, KeyFlags::control | KeyFlags::shift, true, true},
        {"another modifier", KeyFlags::control, KeyFlags::option, true, false},
        {"no draw modifier", std::nullopt, KeyFlags::control, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LiveDrawingKeyboard::drawKeyCountsAsHeld(row.drawModifier, row.flags, row.drawing),
                  row.held);
    }
}

TEST_F(LiveDrawingHostTest, TheToolbarsButtonsReachTheControlsWhileTheirLifetimeLasts)
{
    auto lifetime = std::make_unique<Lifetime>();
    const LiveDrawingToolbarActions actions = host.toolbarActions(*lifetime);
    actions.selectTool(annotation::AnnotationTool::arrow);
    actions.selectColor(annotation::colors::blue);
    actions.undo();
    actions.clear();
    actions.cycleBackdrop();
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"tool " + rawName(annotation::AnnotationTool::arrow).toStdString(),
                                        "color blue", "undo", "clear", "cycle backdrop"}));
    lifetime.reset();
    actions.undo();
    actions.selectTool(annotation::AnnotationTool::freehand);
    EXPECT_EQ(host.calls.size(), 5u);
}

TEST_F(LiveDrawingHostTest, TheMenusPicksReachTheControlsAndOtherActionsAreLeftToTheHost)
{
    EXPECT_TRUE(host.performPick(LiveContextMenuAction::color(annotation::colors::blue)));
    EXPECT_TRUE(host.performPick(LiveContextMenuAction::tool(annotation::AnnotationTool::text)));
    EXPECT_TRUE(host.performPick(LiveContextMenuAction::backdrop(LiveAnnotationBackdrop::blackboard)));
    EXPECT_TRUE(host.performPick(LiveContextMenuAction::effect(3)));
    EXPECT_FALSE(host.performPick(LiveContextMenuAction::command(LiveContextMenuAction::Kind::undo)));
    EXPECT_FALSE(
        host.performPick(LiveContextMenuAction::command(LiveContextMenuAction::Kind::exitPresentation)));
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "color blue", "tool " + rawName(annotation::AnnotationTool::text).toStdString(),
                              "backdrop blackboard", "effect 3"}));
}

TEST_F(LiveDrawingHostTest, InteractivityTakesTheClicksOrCommitsTheHalfDrawnElementAndGivesTheKeysBack)
{
    FakeDrawingSurface<>& surface = host.left;
    surface.applyInteractivity(true);
    EXPECT_FALSE(surface.ignoresMouse);
    EXPECT_TRUE(surface.drawingCursor);
    EXPECT_TRUE(surface.canvas().isDrawingEnabled);

    surface.keyWindow = true;
    surface.canvas().mouseDown(LivePointerEvent{{20, 20}, {}, 1});
    surface.canvas().mouseDragged(LivePointerEvent{{120, 90}, {}, 1});
    surface.applyInteractivity(false);
    EXPECT_TRUE(surface.ignoresMouse);
    EXPECT_FALSE(surface.drawingCursor);
    EXPECT_FALSE(surface.canvas().isDrawingEnabled);
    EXPECT_EQ(surface.canvas().document().elements.size(), 1u);
    EXPECT_EQ(surface.canvas().state().dragMode, LiveAnnotationCanvas::DragMode::none());
    EXPECT_EQ(surface.resignations, 1);
    // Not holding the keyboard, it has none to give back.
    surface.applyInteractivity(false);
    EXPECT_EQ(surface.resignations, 1);
}

} // namespace tulvo::livedrawing_testing
