#include "LiveCoreCanvasFixture.h"

#include "annotation/ElementBounds.h"
#include "liveoverlay/LiveContextMenu.h"

#include <gtest/gtest.h>

namespace tulvo::live_canvas_menu_testing {

using namespace live_core_test;
using Kind = LiveContextMenuAction::Kind;
using TargetKind = LiveContextMenuContext::Target::Kind;

// A host that records what the canvas asks of it and hands it.
class SentinelHost final : public LiveContextMenuHost {
public:
    std::optional<LiveContextMenuEnvironment> contextMenuEnvironment(LiveAnnotationCanvas&) override
    {
        ++environmentRequests;
        return environment;
    }
    void perform(const LiveContextMenuAction& action, LiveAnnotationCanvas&) override
    {
        performed.push_back(action);
    }
    void contextMenuDidClose(LiveAnnotationCanvas&) override { ++closes; }

    std::optional<LiveContextMenuEnvironment> environment = LiveContextMenuEnvironment{.offersExit = true};
    int environmentRequests = 0;
    std::vector<LiveContextMenuAction> performed;
    int closes = 0;
};

class LiveCanvasContextMenu : public LiveCoreCanvas {
protected:
    void SetUp() override { canvas().contextMenuHost = &host; }

    LiveContextMenuContext contextAt(Point point) { return canvas().contextMenuContext(point, {}); }
    static Point middle(const AnnotationElement& element)
    {
        return annotation::ElementBounds::visualBox(element).center();
    }
    static AnnotationElement badge(Point at, std::optional<Point> leaderTip)
    {
        AnnotationElement made = live_canvas_rig::LiveCanvasRig::badge(u"1"_qs, at);
        made.style.leaderTip = leaderTip;
        if (leaderTip) made.style.curvature = 0.4;
        return made;
    }

    SentinelHost host;
};

TEST_F(LiveCanvasContextMenu, HostActionsReachTheHostAndEditingActionsStay)
{
    const LiveContextMenuAction hostActions[] = {
        LiveContextMenuAction::color(annotation::colors::blue),
        LiveContextMenuAction::tool(annotation::AnnotationTool::laser),
        LiveContextMenuAction::backdrop(LiveAnnotationBackdrop::whiteboard),
        LiveContextMenuAction::effect(2),
        LiveContextMenuAction::snapshot(true),
        LiveContextMenuAction::command(Kind::toggleMagnifier),
        LiveContextMenuAction::command(Kind::passthrough),
        LiveContextMenuAction::command(Kind::exitPresentation),
        LiveContextMenuAction::command(Kind::resetToolbarPosition),
        LiveContextMenuAction::command(Kind::toggleScope),
    };
    place({arrow({100, 100}, {300, 100})});
    for (const LiveContextMenuAction& action : hostActions)
        canvas().perform(action);
    EXPECT_EQ(host.performed, std::vector(std::begin(hostActions), std::end(hostActions)));
    // The canvas itself did nothing with them: the colour stays, the ink too.
    EXPECT_EQ(state().currentColor, annotation::colors::red);
    EXPECT_EQ(elements().size(), 1u);

    host.performed.clear();
    for (const Kind kind : {Kind::undo, Kind::redo, Kind::deselect, Kind::bringToFront, Kind::editLabel})
        canvas().perform(LiveContextMenuAction::command(kind));
    canvas().perform(LiveContextMenuAction::size(LiveSizePreset::bold));
    EXPECT_TRUE(host.performed.empty());

    // Without a host a host action is dropped.
    canvas().contextMenuHost = nullptr;
    canvas().perform(LiveContextMenuAction::command(Kind::exitPresentation));
    EXPECT_TRUE(host.performed.empty());
}

TEST_F(LiveCanvasContextMenu, ARightClickOpensOnlyWithDrawingAHostAndAnEnvironment)
{
    canvas().isDrawingEnabled = false;
    EXPECT_EQ(canvas().beginContextMenu({10, 10}), std::nullopt);
    EXPECT_EQ(host.environmentRequests, 0);

    canvas().isDrawingEnabled = true;
    canvas().contextMenuHost = nullptr;
    EXPECT_EQ(canvas().beginContextMenu({10, 10}), std::nullopt);
    canvas().contextMenuHost = &host;

    // No environment: an open text field stays open.
    canvas().tool = annotation::AnnotationTool::text;
    click({400, 300});
    ASSERT_TRUE(canvas().isEditingText());
    canvas().textFieldDidChange(u"typed"_qs);
    host.environment.reset();
    EXPECT_EQ(canvas().beginContextMenu({10, 10}), std::nullopt);
    EXPECT_EQ(host.environmentRequests, 1);
    EXPECT_TRUE(canvas().isEditingText());

    // With one the typed text is committed first and the context carries the environment.
    host.environment = LiveContextMenuEnvironment{.offersExit = true};
    const auto context = canvas().beginContextMenu({10, 10});
    ASSERT_TRUE(context);
    EXPECT_FALSE(canvas().isEditingText());
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(*elements().front().kind.string(), u"typed"_qs);
    EXPECT_TRUE(context->hasInk);
    EXPECT_EQ(context->environment, *host.environment);

    EXPECT_EQ(host.closes, 0);
    canvas().endContextMenu();
    EXPECT_EQ(host.closes, 1);
}

TEST_F(LiveCanvasContextMenu, EmptyCanvasClearsTheSelection)
{
    const auto ids = place({arrow({100, 100}, {300, 100}), arrow({100, 200}, {300, 200})});
    canvas().selectAllElements();
    const int displaysBefore = static_cast<int>(rig->displays.size());
    const LiveContextMenuContext context = contextAt({600, 500});
    EXPECT_EQ(context.target, LiveContextMenuContext::Target::canvas());
    EXPECT_FALSE(canvas().hasSelection());
    EXPECT_GT(static_cast<int>(rig->displays.size()), displaysBefore);
    EXPECT_EQ(context.sizePreset, LiveSizePreset::regular);
    EXPECT_TRUE(context.hasInk);
    EXPECT_TRUE(context.canUndo);
    EXPECT_FALSE(context.canRedo);
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(LiveCanvasContextMenu, EmptyCanvasSizeFollowsTheToolsPendingSize)
{
    const struct {
        annotation::AnnotationTool tool;
        std::optional<LiveSizePreset> pending;
        std::optional<LiveSizePreset> expected;
    } cases[] = {
        {annotation::AnnotationTool::freehand, std::nullopt, LiveSizePreset::regular},
        {annotation::AnnotationTool::arrow, LiveSizePreset::heavy, LiveSizePreset::heavy},
        {annotation::AnnotationTool::text, LiveSizePreset::thin, LiveSizePreset::thin},
        {annotation::AnnotationTool::laser, std::nullopt, std::nullopt},
        {annotation::AnnotationTool::eraser, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        renew();
        canvas().contextMenuHost = &host;
        canvas().tool = c.tool;
        if (c.pending) canvas().perform(LiveContextMenuAction::size(*c.pending));
        const LiveContextMenuContext context = contextAt({400, 300});
        EXPECT_EQ(context.sizePreset, c.expected) << rawName(c.tool).toStdString();
        EXPECT_FALSE(context.hasInk);
        EXPECT_EQ(context.tool, c.tool);
    }
}

TEST_F(LiveCanvasContextMenu, AClickOnAnElementActsOnTheSelectionThatHoldsIt)
{
    const auto ids = place({arrow({100, 100}, {300, 100}), arrow({100, 200}, {300, 200}),
                            arrow({100, 300}, {300, 300}), arrow({100, 400}, {300, 400})});
    // Three selected: a click on one of them keeps all three.
    canvas().selectAllElements();
    click({200, 400}, kCtrl);
    ASSERT_EQ(canvas().allSelectedIDs().size(), 3u);
    LiveContextMenuContext context = contextAt({200, 200});
    ASSERT_EQ(context.target.kind, TargetKind::elements);
    EXPECT_EQ(context.target.selection, (LiveContextMenuContext::Selection{3, false, false, true}));
    EXPECT_EQ(canvas().allSelectedIDs().size(), 3u);

    // A click on the unselected one makes it the only selection.
    context = contextAt({200, 400});
    EXPECT_EQ(canvas().allSelectedIDs(), std::vector{ids[3]});
    EXPECT_EQ(state().selectedID, ids[3]);
    EXPECT_EQ(context.target.selection.count, 1);
}

TEST_F(LiveCanvasContextMenu, TheClickedElementDecidesTheSizePreset)
{
    AnnotationElement bigText = live_canvas_rig::LiveCanvasRig::text(u"Hello"_qs, {300, 300});
    bigText.style.fontSize = 36;
    AnnotationElement line = made(AnnotationKind::line(), Geometry::segment({100, 100}, {300, 100}));
    line.style.lineWidth = 5;
    const AnnotationElement mosaic = made(AnnotationKind::mosaic(), Geometry::rect({100, 100, 200, 100}));
    const struct {
        const char* name;
        AnnotationElement element;
        std::optional<LiveSizePreset> preset;
        LiveContextMenuContext::Selection selection;
    } cases[] = {
        {"text of 36 on a canvas of 18", bigText, LiveSizePreset::bold, {1, true, false, true}},
        {"arrow of 12", arrow({100, 100}, {300, 100}, 12), LiveSizePreset::bold, {1, false, false, true}},
        {"line of 5", line, std::nullopt, {1, false, false, true}},
        {"mosaic", mosaic, std::nullopt, {1, false, false, false}},
        {"badge with a leader",
         badge({200, 200}, Point{400, 400}),
         LiveSizePreset::regular,
         {1, true, true, true}},
    };
    for (const auto& c : cases) {
        renew();
        canvas().contextMenuHost = &host;
        canvas().fontSize = 18;
        place({c.element});
        const LiveContextMenuContext context = contextAt(middle(elements().front()));
        ASSERT_EQ(context.target.kind, TargetKind::elements) << c.name;
        EXPECT_EQ(context.sizePreset, c.preset) << c.name;
        EXPECT_EQ(context.target.selection, c.selection) << c.name;
    }
}

TEST_F(LiveCanvasContextMenu, DuplicateTellsTheHostOnceAndLayerMovesDoNot)
{
    place({arrow({100, 100}, {300, 100}), arrow({100, 200}, {300, 200})});
    click({200, 100});
    const int before = rig->documentChanges;
    canvas().perform(LiveContextMenuAction::command(Kind::duplicate));
    EXPECT_EQ(elements().size(), 3u);
    EXPECT_EQ(rig->documentChanges, before + 1);
    canvas().perform(LiveContextMenuAction::command(Kind::sendToBack));
    canvas().perform(LiveContextMenuAction::command(Kind::bringToFront));
    EXPECT_EQ(rig->documentChanges, before + 1);
    canvas().perform(LiveContextMenuAction::command(Kind::deleteSelection));
    EXPECT_EQ(elements().size(), 2u);
}

TEST_F(LiveCanvasContextMenu, RemoveLeaderIsOneUndoStepOverTheBadgesThatHaveOne)
{
    const auto ids = place({badge({200, 200}, Point{400, 400}), badge({500, 200}, std::nullopt)});
    canvas().selectAllElements();
    const AnnotationElement second = byID(ids[1]);
    const int before = rig->documentChanges;
    canvas().perform(LiveContextMenuAction::command(Kind::removeLeader));
    const AnnotationElement& first = byID(ids[0]);
    EXPECT_EQ(first.style.leaderTip, std::nullopt);
    EXPECT_EQ(first.style.curvature, 0);
    EXPECT_EQ(first.style.leaderWidth, std::nullopt);
    EXPECT_EQ(byID(ids[1]), second);
    EXPECT_EQ(rig->documentChanges, before + 1);
    canvas().undo();
    EXPECT_EQ(byID(ids[0]).style.leaderTip, (Point{400, 400}));
    // Undone in one step: the placing is the only step left.
    canvas().undo();
    EXPECT_TRUE(elements().empty());

    // With no leader in the selection nothing is recorded.
    renew();
    place({badge({200, 200}, std::nullopt)});
    canvas().selectAllElements();
    canvas().perform(LiveContextMenuAction::command(Kind::removeLeader));
    canvas().undo();
    EXPECT_TRUE(elements().empty());
}

TEST_F(LiveCanvasContextMenu, EditLabelOpensTheEditorOfTextsAndBadgesOnly)
{
    place({arrow({100, 100}, {300, 100}), badge({400, 400}, std::nullopt)});
    click({200, 100});
    canvas().perform(LiveContextMenuAction::command(Kind::editLabel));
    EXPECT_FALSE(canvas().isEditingText());
    canvas().perform(LiveContextMenuAction::command(Kind::deselect));
    EXPECT_FALSE(canvas().hasSelection());
    canvas().perform(LiveContextMenuAction::command(Kind::editLabel));
    EXPECT_FALSE(canvas().isEditingText());

    contextAt(middle(elements().back()));
    canvas().perform(LiveContextMenuAction::command(Kind::editLabel));
    EXPECT_TRUE(canvas().isEditingText());
}

} // namespace tulvo::live_canvas_menu_testing
