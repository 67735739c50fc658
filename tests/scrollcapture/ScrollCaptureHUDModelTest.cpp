#include "scrollcapture/ScrollCaptureHUDModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo {

namespace scroll_capture_hud_test {

using StatusSymbol = ScrollCaptureHUD::StatusSymbol;

struct StatusCase {
    const char* name;
    ScrollCaptureHUDState state;
    const char* key;
    StatusSymbol symbol;
    bool warning;
};

ScrollCaptureHUDState with(void (*change)(ScrollCaptureHUDState&))
{
    ScrollCaptureHUDState state;
    change(state);
    return state;
}

} // namespace scroll_capture_hud_test

using namespace scroll_capture_hud_test;

TEST(ScrollCaptureHUDTest, StatusFollowsTheFirstRuleThatApplies)
{
    const StatusCase cases[] = {
        {"nothing", {}, "scroll.hud.hint", StatusSymbol::manual, false},
        {"automatic", with([](ScrollCaptureHUDState& s) { s.autoMode = true; }), "scroll.hud.autoHint",
         StatusSymbol::automatic, false},
        {"pointer and paused", with([](ScrollCaptureHUDState& s) {
             s.awaitingPointer = true;
             s.paused = true;
             s.autoMode = true;
         }),
         "scroll.hud.pointerOutside", StatusSymbol::warning, true},
        {"paused over the end", with([](ScrollCaptureHUDState& s) {
             s.paused = true;
             s.reachedBottom = true;
         }),
         "scroll.hud.paused", StatusSymbol::warning, true},
        {"end while automatic", with([](ScrollCaptureHUDState& s) {
             s.reachedBottom = true;
             s.autoMode = true;
             s.sidebarDetected = true;
         }),
         "scroll.hud.bottom", StatusSymbol::automatic, false},
        {"end by hand", with([](ScrollCaptureHUDState& s) { s.reachedBottom = true; }), "scroll.hud.bottom",
         StatusSymbol::manual, false},
        {"sidebar", with([](ScrollCaptureHUDState& s) {
             s.sidebarDetected = true;
             s.autoMode = true;
         }),
         "scroll.hud.sidebar", StatusSymbol::automatic, false},
        {"toolbar", with([](ScrollCaptureHUDState& s) {
             s.sidebarDetected = true;
             s.fixedBarIsToolbar = true;
         }),
         "scroll.hud.toolbar", StatusSymbol::manual, false},
        // The toolbar mark alone changes nothing.
        {"toolbar mark only", with([](ScrollCaptureHUDState& s) { s.fixedBarIsToolbar = true; }),
         "scroll.hud.hint", StatusSymbol::manual, false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollCaptureHUD::hintKey(c.state), QString::fromLatin1(c.key));
        EXPECT_EQ(ScrollCaptureHUD::statusSymbol(c.state), c.symbol);
        EXPECT_EQ(ScrollCaptureHUD::showsWarning(c.state), c.warning);
    }
    EXPECT_EQ(ScrollCaptureHUD::symbolName(StatusSymbol::warning),
              QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(ScrollCaptureHUD::symbolName(StatusSymbol::automatic), QStringLiteral("wand.and.rays"));
    EXPECT_EQ(ScrollCaptureHUD::symbolName(StatusSymbol::manual), QStringLiteral("arrow.down.doc"));
}

TEST(ScrollCaptureHUDTest, SizeLineDropsTheFractionAndRoundsThePercentHalfAway)
{
    struct Case {
        double points;
        std::optional<double> progress;
        QString line;
    };
    const Case cases[] = {
        {1234.9, 0.456, QStringLiteral("1234 pt \u00B7 46%")},
        {1234.9, std::nullopt, QStringLiteral("1234 pt")},
        {0, 0.0, QStringLiteral("0 pt \u00B7 0%")},
        {99.99, 0.125, QStringLiteral("99 pt \u00B7 13%")},
        {40000, 1.0, QStringLiteral("40000 pt \u00B7 100%")},
        {12, 0.994, QStringLiteral("12 pt \u00B7 99%")},
        {12, std::nan(""), QStringLiteral("12 pt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(ScrollCaptureHUD::sizeLine(c.points, c.progress), c.line);
    }
}

TEST(ScrollCaptureHUDTest, ButtonsShowTheModeToSwitchToAndTheirKeys)
{
    EXPECT_EQ(ScrollCaptureHUD::modeSymbolName(true), QStringLiteral("hand.draw"));
    EXPECT_EQ(ScrollCaptureHUD::modeCaptionKey(true), QStringLiteral("scroll.hud.switchManual"));
    EXPECT_EQ(ScrollCaptureHUD::modeSymbolName(false), QStringLiteral("wand.and.rays"));
    EXPECT_EQ(ScrollCaptureHUD::modeCaptionKey(false), QStringLiteral("scroll.hud.switchAuto"));
    EXPECT_EQ(ScrollCaptureHUD::finishKeyHint(), QStringLiteral(" (\u21A9\uFE0E)"));
}

TEST(ScrollCaptureHUDModelTest, AnnouncesOnlyWritesThatChangeAValue)
{
    ScrollCaptureHUDModel model;
    int changes = 0;
    QObject::connect(&model, &ScrollCaptureHUDModel::changed, [&] { ++changes; });
    model.setPaused(false);
    model.setProgress(std::nullopt);
    model.setPreview(std::nullopt);
    model.setCapturedPoints(0);
    EXPECT_EQ(changes, 0);
    model.setPaused(true);
    model.setProgress(0.5);
    model.setCapturedPoints(10.5);
    model.setRecordingFrames(true);
    EXPECT_EQ(changes, 4);
    model.setProgress(0.5);
    EXPECT_EQ(changes, 4);
    // Every new thumbnail is announced, even one of the same size.
    QImage thumbnail(10, 20, QImage::Format_RGBA8888_Premultiplied);
    thumbnail.fill(Qt::red);
    model.setPreview(thumbnail);
    model.setPreview(thumbnail.copy());
    EXPECT_EQ(changes, 6);
    EXPECT_TRUE(model.paused());
    EXPECT_EQ(model.progress(), 0.5);
    EXPECT_EQ(model.preview()->size(), QSize(10, 20));
}

TEST(ScrollCaptureHUDModelTest, ANewSessionResetsWhatTheSessionMeasuresInOneChange)
{
    ScrollCaptureHUDModel model;
    model.setCapturedPoints(500);
    model.setPreview(QImage(4, 4, QImage::Format_RGBA8888_Premultiplied));
    model.setReachedBottom(true);
    model.setPaused(true);
    model.setAwaitingPointer(true);
    model.setProgress(0.3);
    model.setSidebarDetected(true);
    model.setFixedBarIsToolbar(true);
    model.setAutoMode(true);
    model.setAutoAvailable(true);
    model.setRecordingFrames(true);
    int changes = 0;
    QObject::connect(&model, &ScrollCaptureHUDModel::changed, [&] { ++changes; });
    model.resetForSession();
    EXPECT_EQ(changes, 1);
    ScrollCaptureHUDState expected;
    expected.fixedBarIsToolbar = true;
    expected.autoMode = true;
    expected.autoAvailable = true;
    expected.recordingFrames = true;
    EXPECT_EQ(model.state(), expected);
    model.resetForSession();
    EXPECT_EQ(changes, 1);
}

} // namespace tulvo
