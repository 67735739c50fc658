#include "recordingchrome/AudioRecordingHUD.h"

#include "fakes/FakeDesktopAppearance.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localizer.h"
#include "recordingchrome/AudioLevelMeter.h"
#include "recordingchrome/AudioRecordingHUDView.h"
#include "ui/DesktopCompositing.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tulvo {
namespace audio_recording_hud_test {

// ---- The clock ----

struct ClockCase {
    double seconds;
    const char* text;
};

class AudioHUDClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(AudioHUDClock, ShowsWholeSecondsAsMinutesOrHours)
{
    EXPECT_EQ(AudioRecordingHUD::timeText(GetParam().seconds).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioHUDClock,
                         ::testing::Values(ClockCase{0, "0:00"}, ClockCase{59.9, "0:59"},
                                           ClockCase{61, "1:01"}, ClockCase{600, "10:00"},
                                           ClockCase{3599, "59:59"}, ClockCase{3599.99, "59:59"},
                                           ClockCase{3600, "1:00:00"}, ClockCase{3725, "1:02:05"},
                                           ClockCase{36000, "10:00:00"}, ClockCase{-5, "0:00"},
                                           ClockCase{std::numeric_limits<double>::quiet_NaN(), "0:00"},
                                           ClockCase{std::numeric_limits<double>::infinity(), "0:00"}));

// ---- The model and the meter's feed ----

TEST(AudioHUDModelTest, PausingDropsTheLevelAndResumingLeavesIt)
{
    AudioHUDModel model;
    model.setAudioLevel(0.6);
    model.setPaused(true);
    EXPECT_EQ(model.audioLevel(), 0);
    model.setAudioLevel(0.4);
    model.setPaused(false);
    EXPECT_EQ(model.audioLevel(), 0.4);
    // Already paused, with a level set since: pausing again still drops it.
    model.setPaused(true);
    model.setAudioLevel(0.3);
    model.setPaused(true);
    EXPECT_EQ(model.audioLevel(), 0);
}

TEST(AudioHUDModelTest, ActionsDoNothingUntilSet)
{
    AudioHUDModel model;
    model.pause();
    model.stop();
    model.discard();
    int stops = 0;
    model.setActions({}, [&stops] { ++stops; }, {});
    model.pause();
    model.stop();
    model.discard();
    EXPECT_EQ(stops, 1);
}

class AudioRecordingHUDTest : public ::testing::Test {
protected:
    AudioRecordingHUDTest() { testing::widgetApplication(); }
    // Closed panels go with the next turn of the event loop.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    AudioRecordingHUDDeps deps()
    {
        AudioRecordingHUDDeps made;
        made.texts = texts.get();
        made.appearance = &appearance;
        made.screens = [this] { return std::pair{screens, mainScreen}; };
        made.pointer = [this] { return pointer; };
        return made;
    }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    FakeDesktopAppearance appearance;
    // Two screens side by side; the second has a panel along its bottom.
    std::vector<AudioHUDScreen> screens{{QRectF(0, 0, 1280, 720), QRectF(0, 30, 1280, 690)},
                                        {QRectF(1280, 0, 1920, 1080), QRectF(1280, 0, 1920, 1040)}};
    std::size_t mainScreen = 0;
    QPointF pointer{1500, 500};
};

TEST_F(AudioRecordingHUDTest, LevelJumpsUpAndFallsByAQuarterAndMoreEachReport)
{
    AudioRecordingHUD hud(deps());
    hud.report(1.0f);
    EXPECT_DOUBLE_EQ(hud.model().audioLevel(), 1.0);
    hud.report(0.0f);
    EXPECT_DOUBLE_EQ(hud.model().audioLevel(), 0.72);
    hud.report(0.0f);
    EXPECT_DOUBLE_EQ(hud.model().audioLevel(), 0.72 * 0.72);
    // A report above the fallen level wins at once.
    hud.report(0.6f);
    EXPECT_DOUBLE_EQ(hud.model().audioLevel(), static_cast<double>(0.6f));
    hud.setPaused(true);
    hud.report(0.9f);
    EXPECT_EQ(hud.model().audioLevel(), 0);
}

TEST_F(AudioRecordingHUDTest, FirstPanelOpensCentredAboveTheBottomOfTheScreenUnderThePointer)
{
    AudioRecordingHUD hud(deps());
    hud.show({}, {}, {});
    ASSERT_TRUE(hud.isVisible());
    const QRect frame = hud.panel()->frameGeometry();
    EXPECT_EQ(hud.panel()->size(), QSize(AudioRecordingHUD::panelWidth, AudioRecordingHUD::panelHeight));
    // Second screen: centre 2240, free area down to 1040.
    EXPECT_EQ(hud.panel()->pos(), QPoint(2240 - 118, 1040 - 24 - 38)) << frame.x() << "," << frame.y();
}

struct OriginCase {
    const char* name;
    QPointF pointer;
    std::size_t main;
    QPointF expected;
};

class AudioHUDDefaultOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(AudioHUDDefaultOrigin, FollowsTheScreenUnderThePointerElseTheMainOne)
{
    const std::vector<AudioHUDScreen> screens{{QRectF(0, 0, 1280, 720), QRectF(0, 30, 1280, 690)},
                                              {QRectF(1280, 0, 1920, 1080), QRectF(1280, 0, 1920, 1040)}};
    EXPECT_EQ(AudioRecordingHUD::defaultOrigin(screens, GetParam().main, GetParam().pointer),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioHUDDefaultOrigin,
    ::testing::Values(OriginCase{"firstScreen", {100, 100}, 1, {640 - 118, 720 - 24 - 38}},
                      OriginCase{"secondScreen", {1300, 1000}, 0, {2240 - 118, 1040 - 24 - 38}},
                      // Below the first screen, on no screen: the main one.
                      OriginCase{"noScreenUnderPointerUsesMain", {100, 900}, 1, {2240 - 118, 1040 - 24 - 38}},
                      OriginCase{"mainOutOfRangeUsesTheLast", {-50, -50}, 7, {2240 - 118, 1040 - 24 - 38}}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

TEST(AudioHUDDefaultOriginBare, NoScreenGivesTheOrigin)
{
    EXPECT_EQ(AudioRecordingHUD::defaultOrigin({}, 0, {300, 300}), QPointF(0, 0));
}

TEST_F(AudioRecordingHUDTest, ShowingAgainResetsAndTakesTheNewActionsInTheSamePanel)
{
    AudioRecordingHUD hud(deps());
    int firstStops = 0;
    int secondStops = 0;
    hud.show({}, [&firstStops] { ++firstStops; }, {});
    const QPointer<QWidget> first = hud.panel();
    hud.panel()->move(300, 200);
    hud.update(75);
    hud.report(0.8f);
    hud.setPaused(true);

    hud.show({}, [&secondStops] { ++secondStops; }, {});
    EXPECT_EQ(hud.panel(), first.data());
    EXPECT_EQ(hud.panel()->pos(), QPoint(300, 200));
    EXPECT_EQ(hud.model().elapsed(), 0);
    EXPECT_FALSE(hud.model().isPaused());
    EXPECT_EQ(hud.model().audioLevel(), 0);
    EXPECT_EQ(hud.view()->clockText(), QStringLiteral("0:00"));
    hud.view()->button(AudioRecordingHUDView::Control::stop)->click();
    EXPECT_EQ(firstStops, 0);
    EXPECT_EQ(secondStops, 1);
}

TEST_F(AudioRecordingHUDTest, AClosedPanelIsRememberedWhereItWasLeft)
{
    AudioRecordingHUD hud(deps());
    // Closing with no panel changes nothing.
    hud.close();
    EXPECT_FALSE(hud.lastOrigin());

    hud.show({}, {}, {});
    hud.panel()->move(410, 260);
    QPointer<QWidget> closed = hud.panel();
    hud.close();
    EXPECT_FALSE(hud.isVisible());
    EXPECT_EQ(hud.panel(), nullptr);
    EXPECT_EQ(hud.lastOrigin(), QPoint(410, 260));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    hud.close();
    EXPECT_EQ(hud.lastOrigin(), QPoint(410, 260));

    // The pointer moved elsewhere: the next panel still opens where the last was.
    pointer = QPointF(10, 10);
    hud.show({}, {}, {});
    EXPECT_EQ(hud.panel()->pos(), QPoint(410, 260));
}

TEST_F(AudioRecordingHUDTest, AButtonMayCloseThePanel)
{
    AudioRecordingHUD hud(deps());
    hud.show({}, [&hud] { hud.close(); }, {});
    QPointer<QWidget> panel = hud.panel();
    hud.view()->button(AudioRecordingHUDView::Control::stop)->click();
    EXPECT_FALSE(hud.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(AudioRecordingHUDTest, RowFollowsTheModel)
{
    AudioRecordingHUD hud(deps());
    int pauses = 0;
    int stops = 0;
    int discards = 0;
    hud.show([&pauses] { ++pauses; }, [&stops] { ++stops; }, [&discards] { ++discards; });
    AudioRecordingHUDView& view = *hud.view();
    auto* pause = view.button(AudioRecordingHUDView::Control::pauseOrResume);
    EXPECT_EQ(pause->symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(pause->caption(), texts->string(QStringLiteral("audio.hud.pause")));
    EXPECT_EQ(view.dotColor(), AudioRecordingHUDView::recordingColor(false));
    EXPECT_EQ(view.button(AudioRecordingHUDView::Control::stop)->tint(),
              AudioRecordingHUDView::recordingColor(false));
    EXPECT_FALSE(view.button(AudioRecordingHUDView::Control::discard)->tint());
    EXPECT_EQ(view.button(AudioRecordingHUDView::Control::discard)->symbol(), QStringLiteral("xmark"));
    // Without the capture toolbars' bubble the meter tells what it is in the desktop's tooltip.
    EXPECT_EQ(view.meter()->toolTip(), texts->string(QStringLiteral("record.bar.audioLevel")));

    hud.update(3725.4);
    hud.report(0.4f);
    EXPECT_EQ(view.clockText(), QStringLiteral("1:02:05"));
    EXPECT_EQ(view.meter()->level(), static_cast<double>(0.4f));
    // The long clock widens the panel instead of being cut.
    EXPECT_GE(hud.panel()->width(), view.sizeHint().width());

    hud.setPaused(true);
    EXPECT_EQ(pause->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(pause->caption(), texts->string(QStringLiteral("audio.hud.resume")));
    EXPECT_EQ(view.dotColor(), AudioRecordingHUDView::pausedColor(false));
    EXPECT_EQ(view.meter()->level(), 0);

    pause->click();
    view.button(AudioRecordingHUDView::Control::discard)->click();
    view.button(AudioRecordingHUDView::Control::discard)->click();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(discards, 2);
    EXPECT_EQ(stops, 0);
}

TEST_F(AudioRecordingHUDTest, ButtonsAreReachedWithTabAndPressedFromTheKeyboard)
{
    AudioRecordingHUD hud(deps());
    int pauses = 0;
    int stops = 0;
    hud.show([&pauses] { ++pauses; }, [&stops] { ++stops; }, {});
    AudioRecordingHUDView& view = *hud.view();
    auto* pause = view.button(AudioRecordingHUDView::Control::pauseOrResume);
    auto* discard = view.button(AudioRecordingHUDView::Control::discard);
    auto* stop = view.button(AudioRecordingHUDView::Control::stop);
    for (auto* button : {pause, discard, stop})
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(pause->nextInFocusChain(), discard);
    EXPECT_EQ(discard->nextInFocusChain(), stop);
    // The panel does not take the keyboard when it opens, but it can be given it.
    EXPECT_TRUE(hud.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(hud.panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    QTest::keyClick(pause, Qt::Key_Space);
    QTest::keyClick(stop, Qt::Key_Return);
    QTest::keyClick(stop, Qt::Key_Enter);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(stops, 2);
}

// ---- The meter ----

TEST(AudioLevelMeterTest, LightsEverySegmentWhoseThresholdTheLevelReaches)
{
    struct Case {
        double level;
        int lit;
    };
    for (const Case& c : {Case{0, 0},
                          {0.0199, 0},
                          {0.02, 1},
                          {0.08, 2},
                          {0.179, 2},
                          {0.18, 3},
                          {0.35, 4},
                          {0.59, 4},
                          {0.6, 5},
                          {1, 5}}) {
        EXPECT_EQ(AudioLevelMeter::litSegments(c.level), c.lit) << c.level;
        const PanelTheme theme(false);
        for (int index = 0; index < 5; ++index) {
            const bool lit = index < c.lit;
            EXPECT_EQ(AudioLevelMeter::segmentColor(theme, index, c.level).alpha() == 255, lit)
                << c.level << " segment " << index;
        }
    }
}

// ---- How it looks ----

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/recordingview-renders");
    QDir().mkpath(folder);
    return folder;
}

// Pixels close to `color`.
int pixelsLike(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 240 && std::abs(c.red() - color.red()) < 8 &&
                std::abs(c.green() - color.green()) < 8 && std::abs(c.blue() - color.blue()) < 8)
                ++count;
        }
    }
    return count;
}

class AudioRecordingHUDRender : public AudioRecordingHUDTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AudioRecordingHUDRender, RecordingAndPausedInTheDesktopsLook)
{
    const bool dark = GetParam();
    appearance.dark = dark;
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    AudioRecordingHUD hud(deps());
    hud.show({}, {}, {});
    hud.update(83);
    hud.report(0.4f);
    const QImage recording = hud.panel()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(recording.save(renderFolder() + QStringLiteral("/audio-hud-recording-%1.png").arg(look)));
    const QColor red = AudioRecordingHUDView::recordingColor(dark);
    const QColor orange = AudioRecordingHUDView::pausedColor(dark);
    // The dot and the stop glyph in red; three of five meter segments lit.
    EXPECT_GT(pixelsLike(recording, red), 20);
    EXPECT_EQ(pixelsLike(recording, orange), 0);
    EXPECT_GT(pixelsLike(recording, AudioLevelMeter::segmentColor(PanelTheme(dark), 0, 1)), 3 * 3 * 6);

    hud.setPaused(true);
    const QImage paused = hud.panel()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(paused.save(renderFolder() + QStringLiteral("/audio-hud-paused-%1.png").arg(look)));
    EXPECT_GT(pixelsLike(paused, orange), 20);
    EXPECT_EQ(pixelsLike(paused, AudioLevelMeter::segmentColor(PanelTheme(dark), 0, 1)), 0);
    // The card's own fill differs between the looks.
    const QColor fill = paused.pixelColor(3, paused.height() / 2);
    EXPECT_EQ(fill.lightness() < 128, dark) << fill.name().toStdString();

    // Given the keyboard, the button with the focus wears a ring in the accent colour.
    auto* stop = hud.view()->button(AudioRecordingHUDView::Control::stop);
    const QColor ring = stop->palette().color(QPalette::Highlight);
    EXPECT_EQ(pixelsLike(paused, ring), 0);
    hud.panel()->activateWindow();
    QApplication::setActiveWindow(hud.panel());
    stop->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(stop->hasFocus());
    const QImage focused = hud.panel()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(focused.save(renderFolder() + QStringLiteral("/audio-hud-focus-%1.png").arg(look)));
    EXPECT_GT(pixelsLike(focused, ring), 40);
}

INSTANTIATE_TEST_SUITE_P(Looks, AudioRecordingHUDRender, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("dark") : std::string("light");
                         });

} // namespace audio_recording_hud_test
} // namespace tulvo
