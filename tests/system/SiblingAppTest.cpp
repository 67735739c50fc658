#include "system/SiblingApp.h"

#include "fakes/FakeWorkspace.h"
#include "system/CaptureSharingSettings.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace sibling_app_test {

RunningApplication app(std::int32_t pid, std::optional<QString> bundleID)
{
    return RunningApplication{pid, std::move(bundleID), std::nullopt, 0};
}

} // namespace sibling_app_test

TEST(SiblingApp, TulvosSiblingIsZembraAndTheOthersSiblingIsTulvo)
{
    EXPECT_EQ(SiblingApp::bundleIdentifier(BuildProduct::tulvo), u"app.tulvo.zembra"_qs);
    EXPECT_EQ(SiblingApp::displayName(BuildProduct::tulvo), u"Zembra"_qs);
    for (const BuildProduct product : {BuildProduct::zembra, BuildProduct::dravo}) {
        EXPECT_EQ(SiblingApp::bundleIdentifier(product), u"app.tulvo"_qs);
        EXPECT_EQ(SiblingApp::displayName(product), u"Tulvo"_qs);
    }
    EXPECT_EQ(SiblingApp::bundleIdentifier(), SiblingApp::bundleIdentifier(BuildTarget::current().product));
}

TEST(SiblingApp, MatchesTheSiblingAndWhatLiesUnderItAfterADot)
{
    struct Case {
        const char* bundleID;
        const char* siblingPrefix;
        bool matches;
    };
    const Case cases[] = {
        {"app.tulvo", "app.tulvo", true},
        {"app.tulvo.helper", "app.tulvo", true},
        // The other products lie under the main identifier but are not it.
        {"app.tulvo.zembra", "app.tulvo", false},
        {"app.tulvo.zembra.beta", "app.tulvo", false},
        {"app.tulvo.dravo", "app.tulvo", false},
        {"app.tulvo.dravo.beta", "app.tulvo", false},
        // Only a dot ends a prefix.
        {"app.tulvox", "app.tulvo", false},
        {"app.tulvo.zembrax", "app.tulvo", true},
        {"app.tulv", "app.tulvo", false},
        {"", "app.tulvo", false},
        {"app.tulvo.zembra", "app.tulvo.zembra", true},
        {"app.tulvo.zembra.beta", "app.tulvo.zembra", true},
        {"app.tulvo.zembrax", "app.tulvo.zembra", false},
        {"app.tulvo", "app.tulvo.zembra", false},
        {"app.tulvo.dravo", "app.tulvo.zembra", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiblingApp::matches(QString::fromLatin1(c.bundleID), QString::fromLatin1(c.siblingPrefix)),
                  c.matches)
            << c.bundleID << " against " << c.siblingPrefix;
    }
}

TEST(SiblingApp, RunsWhenARunningApplicationIsTheSibling)
{
    using sibling_app_test::app;
    const auto tulvo = app(10, u"app.tulvo"_qs);
    const auto tulvoHelper = app(11, u"app.tulvo.helper"_qs);
    const auto zembra = app(20, u"app.tulvo.zembra"_qs);
    const auto zembraBeta = app(21, u"app.tulvo.zembra.beta"_qs);
    const auto dravo = app(30, u"app.tulvo.dravo"_qs);
    const auto editor = app(40, u"org.gnome.TextEditor"_qs);
    const auto nameless = app(50, std::nullopt);

    struct Case {
        const char* name;
        BuildTarget target;
        std::vector<RunningApplication> running;
        bool isRunning;
    };
    const std::vector<Case> cases{
        {"nothing runs", BuildTarget::tulvoDirect, {}, false},
        {"Tulvo sees Zembra", BuildTarget::tulvoDirect, {editor, nameless, zembra}, true},
        {"Tulvo sees a Zembra under its identifier", BuildTarget::tulvoAppStore, {zembraBeta}, true},
        {"Tulvo does not count itself or Dravo",
         BuildTarget::tulvoDirect,
         {tulvo, tulvoHelper, dravo},
         false},
        {"Zembra sees Tulvo", BuildTarget::zembraDirect, {zembra, editor, tulvo}, true},
        {"Zembra sees a Tulvo component", BuildTarget::zembraAppStore, {tulvoHelper}, true},
        {"Zembra does not count Dravo or another Zembra",
         BuildTarget::zembraDirect,
         {dravo, zembra, zembraBeta},
         false},
        {"Dravo sees Tulvo", BuildTarget::dravoDirect, {dravo, tulvo}, true},
        {"Dravo does not count Zembra", BuildTarget::dravoDirect, {zembra, dravo, nameless}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorkspace running;
        running.setRunningApplications(c.running);
        EXPECT_EQ(SiblingApp::isRunning(running, c.target), c.isRunning);
    }
}

TEST(SiblingApp, AsksForTheRunningApplicationsOnEveryRead)
{
    FakeWorkspace running;
    EXPECT_FALSE(SiblingApp::isRunning(running, BuildTarget::tulvoDirect));
    running.setRunningApplications({sibling_app_test::app(7, u"app.tulvo.zembra"_qs)});
    EXPECT_TRUE(SiblingApp::isRunning(running, BuildTarget::tulvoDirect));
    running.setRunningApplications({});
    EXPECT_FALSE(SiblingApp::isRunning(running, BuildTarget::tulvoDirect));
    EXPECT_EQ(running.runningQueries(), 3);
}

TEST(SiblingApp, OnlyTulvoYieldsCaptureAndOnlyWhenTheUserChoseSo)
{
    const CaptureSharingSettings handedOver{.handledBySiblingApp = true};
    const CaptureSharingSettings kept{.handledBySiblingApp = false};

    for (const BuildTarget& target : BuildTarget::all()) {
        SCOPED_TRACE(target.name().toStdString());
        EXPECT_EQ(SiblingApp::shouldYieldCapture(handedOver, target), target.product == BuildProduct::tulvo);
        EXPECT_FALSE(SiblingApp::shouldYieldCapture(kept, target));
    }
}

} // namespace tulvo::testing
