#include "paste/SyntheticKeystroke.h"
#include "fakes/FakeSyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo {

class SyntheticKeystrokeTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ownPid = 4242;
    static constexpr std::int32_t editorPid = 100;
    static constexpr std::int32_t panelPid = 300;

    SyntheticKeystrokeTest() { applications.setOwnProcessID(ownPid); }

    static KeyEvent key(bool down, std::int64_t tag = 0)
    {
        KeyEvent event;
        event.isKeyDown = down;
        event.keyCode = KeyCodes::v;
        event.flags = KeyFlags::command;
        event.userData = tag;
        return event;
    }

    FakeApplicationControl applications;
    FakeEventPosting posting;
};

TEST_F(SyntheticKeystrokeTest, RouteFollowsWhoHoldsTheFocus)
{
    using Route = SyntheticKeystroke::Route;
    struct Case {
        const char* name;
        BuildTarget target;
        bool trusted;
        std::optional<std::int32_t> focused;
        std::optional<std::int32_t> frontmost;
        Route expected;
    };
    const Case cases[] = {
        {"floating panel of another program", BuildTarget::tulvoDirect, true, panelPid, editorPid,
         Route::focusedPanel(panelPid)},
        {"focus without any application in front", BuildTarget::tulvoDirect, true, panelPid, std::nullopt,
         Route::focusedPanel(panelPid)},
        {"store channel never asks", BuildTarget::tulvoAppStore, true, panelPid, editorPid,
         Route::annotatedSessionTap()},
        {"no accessibility trust", BuildTarget::tulvoDirect, false, panelPid, editorPid,
         Route::annotatedSessionTap()},
        {"focus unknown", BuildTarget::tulvoDirect, true, std::nullopt, editorPid,
         Route::annotatedSessionTap()},
        {"own panel holds the focus", BuildTarget::tulvoDirect, true, ownPid, editorPid,
         Route::annotatedSessionTap()},
        {"focused application is the one in front", BuildTarget::tulvoDirect, true, editorPid, editorPid,
         Route::annotatedSessionTap()},
        {"no valid process", BuildTarget::tulvoDirect, true, 0, editorPid, Route::annotatedSessionTap()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applications.setAccessibilityTrusted(c.trusted);
        applications.setFocusedProcessID(c.focused);
        applications.setFrontmost(c.frontmost);
        SyntheticKeystroke keystroke(applications, posting, c.target);
        const int focusQueriesBefore = applications.focusQueries();
        const Route route = keystroke.currentRoute();
        EXPECT_EQ(route, c.expected) << route.description().toStdString();
        if (c.target.channel == BuildChannel::appStore || !c.trusted) {
            EXPECT_EQ(applications.focusQueries(), focusQueriesBefore);
        }
    }
}

TEST_F(SyntheticKeystrokeTest, RoutesPrintAndCompareByCaseAndFocusedProcess)
{
    using Route = SyntheticKeystroke::Route;
    EXPECT_EQ(Route::focusedPanel(123).description(), QStringLiteral("focusedPanel(123)"));
    EXPECT_EQ(Route::annotatedSessionTap().description(), QStringLiteral("annotatedSessionTap"));
    EXPECT_NE(Route::focusedPanel(1), Route::focusedPanel(2));
    EXPECT_NE(Route::focusedPanel(1), Route::annotatedSessionTap());
    EXPECT_EQ((Route{Route::Kind::annotatedSessionTap, 7}), Route::annotatedSessionTap());
}

TEST_F(SyntheticKeystrokeTest, FocusedPanelRouteTagsUntaggedEventsAndKeepsOwnTags)
{
    SyntheticKeystroke keystroke(applications, posting, BuildTarget::tulvoDirect);
    keystroke.deliver(key(true), key(false), SyntheticKeystroke::Route::focusedPanel(panelPid));
    keystroke.deliver(key(true, EventTags::pasteQueue), key(false, EventTags::expansion),
                      SyntheticKeystroke::Route::focusedPanel(panelPid));

    KeyEvent downTagged = key(true, EventTags::routing);
    KeyEvent upTagged = key(false, EventTags::routing);
    const std::vector<PostedKeyEvent> expected = {
        {downTagged, EventTapLocation::session},
        {upTagged, EventTapLocation::session},
        {key(true, EventTags::pasteQueue), EventTapLocation::session},
        {key(false, EventTags::expansion), EventTapLocation::session},
    };
    EXPECT_EQ(posting.posted(), expected);
}

TEST_F(SyntheticKeystrokeTest, AnnotatedRouteLeavesEventsAsCreatedAndSkipsAbsentOnes)
{
    SyntheticKeystroke keystroke(applications, posting, BuildTarget::tulvoDirect);
    keystroke.deliver(key(true), key(false), SyntheticKeystroke::Route::annotatedSessionTap());
    keystroke.deliver(key(true, EventTags::expansion), std::nullopt,
                      SyntheticKeystroke::Route::annotatedSessionTap());
    keystroke.deliver(std::nullopt, key(false), SyntheticKeystroke::Route::focusedPanel(panelPid));

    const std::vector<PostedKeyEvent> expected = {
        {key(true), EventTapLocation::annotatedSession},
        {key(false), EventTapLocation::annotatedSession},
        {key(true, EventTags::expansion), EventTapLocation::annotatedSession},
        {key(false, EventTags::routing), EventTapLocation::session},
    };
    EXPECT_EQ(posting.posted(), expected);
}

} // namespace tulvo
