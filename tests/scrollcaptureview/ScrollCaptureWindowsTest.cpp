#include "scrollcaptureview/ScrollBorderWindow.h"
#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"
#include "scrollcaptureview/ScrollCaptureWindows.h"
#include "scrollcaptureview/ScrollCaptureWindowsRig.h"
#include "widgets/ToolbarTestSupport.h"

#include "fakes/FixedCompositing.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include "localization/Localizer.h"
#include "ui/CaptureChromeWindow.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tulvo {

namespace scroll_capture_windows_test {

// Chrome that never takes the keyboard nor activates the program, above other windows.
void expectChromeWindow(QWidget& window, bool inputTransparent, CaptureSharingType sharing)
{
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(flags.testFlag(Qt::WindowTransparentForInput), inputTransparent);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*window.windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*window.windowHandle()), sharing);
}

// Every status the bar can show, by the state that asks for it.
std::vector<ScrollCaptureHUDState> everyStatus()
{
    std::vector<ScrollCaptureHUDState> states(7);
    states[1].awaitingPointer = true;
    states[2].paused = true;
    states[3].reachedBottom = true;
    states[4].sidebarDetected = true;
    states[5].sidebarDetected = true;
    states[5].fixedBarIsToolbar = true;
    states[6].autoMode = true;
    return states;
}

void apply(ScrollCaptureHUDModel& model, const ScrollCaptureHUDState& state)
{
    model.setAwaitingPointer(state.awaitingPointer);
    model.setPaused(state.paused);
    model.setReachedBottom(state.reachedBottom);
    model.setSidebarDetected(state.sidebarDetected);
    model.setFixedBarIsToolbar(state.fixedBarIsToolbar);
    model.setAutoMode(state.autoMode);
}

// The same long text for every key, to see that nothing is cut.
class LongTexts final : public Localizer {
public:
    QString string(const QString&) const override
    {
        return QStringLiteral("A status line much longer than any bar would be made for by default");
    }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override
    {
        return string(key);
    }
};

} // namespace scroll_capture_windows_test

using namespace scroll_capture_windows_test;

class ScrollCaptureWindowsTest : public ::testing::Test {
protected:
    // Closed bars go with the next turn of the event loop.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testing::ScrollCaptureWindowsRig rig;
    const QRectF region{200, 150, 600, 300};
};

TEST_F(ScrollCaptureWindowsTest, BarStandsOutsideTheRegionAndTakesNoFocus)
{
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {}, rig.screens);
    ASSERT_NE(panel.window(), nullptr);
    expectChromeWindow(*panel.window(), false, CaptureSharingType::readOnly);
    const QRectF frame(panel.window()->geometry());
    EXPECT_FALSE(frame.intersects(region));
    EXPECT_FALSE(panel.overlapsRegion());
    // Placed by the rule, in whole pixels.
    EXPECT_EQ(panel.window()->geometry().topLeft(),
              ScrollCaptureHUDPanel::placement(frame.size(), region, rig.screens[0].available).toPoint());
    EXPECT_DOUBLE_EQ(frame.top(), region.bottom() + 12);
    EXPECT_NEAR(frame.center().x(), region.center().x(), 1);
    // Tooltips beside the buttons, so none covers the region above the bar.
    EXPECT_EQ(widgets::barTooltipPlacement(panel.bar()->button(ScrollCaptureHUDBar::Control::finish)),
              widgets::AnnotationTooltip::Placement::beside);
    panel.close();
    EXPECT_EQ(panel.window(), nullptr);
    panel.close();
}

TEST_F(ScrollCaptureWindowsTest, BarStaysCentredUnderTheRegionAsItWidensAndNarrows)
{
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {}, rig.screens);
    const int narrow = panel.window()->width();
    const auto expectPlaced = [&] {
        QCoreApplication::processEvents();
        const QRect frame = panel.window()->geometry();
        EXPECT_EQ(frame.topLeft(),
                  ScrollCaptureHUDPanel::placement(QSizeF(frame.size()), region, rig.screens[0].available).toPoint());
        EXPECT_NEAR(QRectF(frame).center().x(), region.center().x(), 1);
    };
    // The mode button joins the bar, and the size line grows as rows come in.
    rig.model.setAutoAvailable(true);
    rig.model.setCapturedPoints(123456);
    ASSERT_GT(panel.window()->width(), narrow);
    expectPlaced();
    const int wide = panel.window()->width();
    rig.model.setAutoAvailable(false);
    QCoreApplication::processEvents();
    ASSERT_LT(panel.window()->width(), wide);
    expectPlaced();
}

TEST_F(ScrollCaptureWindowsTest, TheBarsButtonsShowTheirCaptionsInTheBubble)
{
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    ScrollCaptureWindows windows(*rig.texts, settings, rig.appearance, std::make_shared<testing::FixedCompositing>(true));
    windows.show(region, rig.model, {});
    ScrollCaptureHUDBar* bar = windows.bar().bar();
    ASSERT_NE(bar, nullptr);
    for (const auto control : {ScrollCaptureHUDBar::Control::cancel, ScrollCaptureHUDBar::Control::finish}) {
        widgets::BarButton* button = bar->button(control);
        toolbar_testing::enter(button);
        EXPECT_TRUE(windows.tooltip().isShowing());
        EXPECT_EQ(windows.tooltip().text(), button->caption());
        toolbar_testing::leave(button);
        EXPECT_FALSE(windows.tooltip().isShowing());
    }
    windows.close();
}

TEST_F(ScrollCaptureWindowsTest, WindowsOverARegionWithoutRoomSaySoAndHideWhileGrabbing)
{
    rig.sharingType = CaptureSharingType::none;
    const QRectF whole(0, 30, 1280, 690);
    ScrollCaptureHUDPanel bar(rig.deps());
    bar.show(whole, rig.model, {}, rig.screens);
    ScrollCapturePreviewPanel preview(rig.deps());
    preview.show(whole, rig.model, rig.screens);
    ASSERT_TRUE(bar.window() && preview.window());
    EXPECT_EQ(CaptureChromeWindow::sharingType(*bar.window()->windowHandle()), CaptureSharingType::none);
    EXPECT_TRUE(bar.overlapsRegion());
    EXPECT_EQ(widgets::barTooltipPlacement(bar.bar()), widgets::AnnotationTooltip::Placement::above);
    EXPECT_TRUE(preview.overlapsRegion());
    bar.setHiddenWhileGrabbing(true);
    preview.setHiddenWhileGrabbing(true);
    EXPECT_FALSE(bar.window()->isVisible());
    EXPECT_FALSE(preview.window()->isVisible());
    bar.setHiddenWhileGrabbing(false);
    preview.setHiddenWhileGrabbing(false);
    EXPECT_TRUE(bar.window()->isVisible());
    EXPECT_TRUE(preview.window()->isVisible());
}

TEST_F(ScrollCaptureWindowsTest, PreviewStandsBesideTheRegionAndLetsClicksThrough)
{
    ScrollCapturePreviewPanel panel(rig.deps(false));
    panel.show(region, rig.model, rig.screens);
    ASSERT_NE(panel.window(), nullptr);
    expectChromeWindow(*panel.window(), true, CaptureSharingType::readOnly);
    const QRect frame = panel.window()->geometry();
    EXPECT_EQ(frame, QRect(812, 150, 200, 300));
    EXPECT_FALSE(QRectF(frame).intersects(region));
    EXPECT_FALSE(panel.overlapsRegion());
    // Without a compositing manager the window is cut to its rounded card.
    EXPECT_FALSE(panel.window()->mask().isEmpty());
    EXPECT_FALSE(panel.window()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel.window()->mask().contains(QPoint(100, 150)));
}

TEST_F(ScrollCaptureWindowsTest, PreviewFitsTheThumbnailOrShowsTheSymbolBeforeThereIsOne)
{
    ScrollCapturePreviewPanel panel(rig.deps());
    panel.show(region, rig.model, rig.screens);
    ScrollCapturePreviewView* view = panel.view();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->imageRect().has_value());
    rig.model.setPreview(QImage(100, 400, QImage::Format_RGBA8888_Premultiplied));
    const auto tall = view->imageRect();
    ASSERT_TRUE(tall.has_value());
    // 188 x 288 inside the insets: height-bound, centred.
    EXPECT_DOUBLE_EQ(tall->height(), 288);
    EXPECT_DOUBLE_EQ(tall->width(), 72);
    EXPECT_DOUBLE_EQ(tall->center().x(), 100);
    EXPECT_DOUBLE_EQ(tall->top(), 6);
    rig.model.setPreview(QImage(240, 60, QImage::Format_RGBA8888_Premultiplied));
    const auto wide = view->imageRect();
    ASSERT_TRUE(wide.has_value());
    EXPECT_DOUBLE_EQ(wide->width(), 188);
    EXPECT_DOUBLE_EQ(wide->height(), 47);
    EXPECT_DOUBLE_EQ(wide->left(), 6);
}

TEST_F(ScrollCaptureWindowsTest, BorderIsABandJustOutsideTheRegion)
{
    ScrollBorderWindow border(region, rig.deps());
    QWidget* window = border.window();
    ASSERT_NE(window, nullptr);
    expectChromeWindow(*window, true, CaptureSharingType::readOnly);
    EXPECT_EQ(QRectF(window->geometry()), ScrollBorderWindow::frameFor(region));
    const QRegion band = window->mask();
    const QPoint regionInWindow(3, 3);
    // The two outermost pixel rings (3 and 2 points outside the region) are the line...
    EXPECT_TRUE(band.contains(QPoint(0, 0)));
    EXPECT_TRUE(band.contains(QPoint(1, 150)));
    EXPECT_TRUE(band.contains(QPoint(window->width() - 1, 100)));
    EXPECT_TRUE(band.contains(QPoint(300, window->height() - 2)));
    // ...and nothing of the window lies over the region or the pixel ring next to it.
    EXPECT_FALSE(band.contains(QPoint(2, 2)));
    EXPECT_FALSE(band.contains(regionInWindow));
    EXPECT_FALSE(band.intersects(QRect(regionInWindow, region.size().toSize())));
    const QColor running = border.lineColor();
    border.setPaused(true);
    EXPECT_TRUE(border.isPaused());
    EXPECT_EQ(border.lineColor(), ScrollCaptureChrome::waitingColor(false));
    border.setPaused(false);
    EXPECT_EQ(border.lineColor(), running);
    EXPECT_NE(running, ScrollCaptureChrome::waitingColor(false));
    border.orderOut();
    EXPECT_EQ(border.window(), nullptr);
}

TEST_F(ScrollCaptureWindowsTest, EachButtonCallsItsOwnCallbackOnly)
{
    int finished = 0;
    int cancelled = 0;
    int toggled = 0;
    rig.model.setAutoAvailable(true);
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {[&] { ++finished; }, [&] { ++cancelled; }, [&] { ++toggled; }},
               rig.screens);
    ScrollCaptureHUDBar* bar = panel.bar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        ScrollCaptureHUDBar::Control control;
        int finish;
        int cancel;
        int toggle;
    };
    for (const Case& c : {Case{ScrollCaptureHUDBar::Control::finish, 1, 0, 0},
                          Case{ScrollCaptureHUDBar::Control::cancel, 1, 1, 0},
                          Case{ScrollCaptureHUDBar::Control::mode, 1, 1, 1}}) {
        widgets::BarButton* button = bar->button(c.control);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(finished, c.finish);
        EXPECT_EQ(cancelled, c.cancel);
        EXPECT_EQ(toggled, c.toggle);
    }
}

TEST_F(ScrollCaptureWindowsTest, AButtonMayCloseOrDropTheBarFromItsOwnClick)
{
    // The session ends on Finish and closes, then drops, its windows from inside the click.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "closed");
        auto panel = std::make_unique<ScrollCaptureHUDPanel>(rig.deps());
        int finished = 0;
        panel->show(region, rig.model,
                    {[&] {
                         ++finished;
                         if (drop)
                             panel.reset();
                         else
                             panel->close();
                     },
                     {},
                     {}},
                    rig.screens);
        QPointer<QWidget> window = panel->window();
        widgets::BarButton* finish = panel->bar()->button(ScrollCaptureHUDBar::Control::finish);
        QTest::mouseClick(finish, Qt::LeftButton, {}, finish->rect().center());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(panel == nullptr, drop);
        if (panel) {
            EXPECT_EQ(panel->window(), nullptr);
        }
        // Off the screen at once, deleted once the event that closed it is handled.
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(ScrollCaptureWindowsTest, ButtonsFollowTheModelAndCarryTheirKeys)
{
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {}, rig.screens);
    ScrollCaptureHUDBar* bar = panel.bar();
    ASSERT_NE(bar, nullptr);
    const int narrow = panel.window()->sizeHint().width();
    EXPECT_EQ(bar->button(ScrollCaptureHUDBar::Control::mode), nullptr);
    EXPECT_EQ(bar->button(ScrollCaptureHUDBar::Control::cancel)->caption(), QStringLiteral("Cancel (Esc)"));
    EXPECT_EQ(bar->button(ScrollCaptureHUDBar::Control::finish)->caption(),
              QStringLiteral("Finish (\u21A9\uFE0E)"));
    EXPECT_TRUE(bar->button(ScrollCaptureHUDBar::Control::finish)->isProminent());
    EXPECT_FALSE(bar->button(ScrollCaptureHUDBar::Control::cancel)->isProminent());
    EXPECT_DOUBLE_EQ(bar->button(ScrollCaptureHUDBar::Control::cancel)->side(), 34);

    rig.model.setAutoAvailable(true);
    widgets::BarButton* mode = bar->button(ScrollCaptureHUDBar::Control::mode);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->isVisible());
    EXPECT_GT(panel.window()->sizeHint().width(), narrow);
    EXPECT_EQ(mode->symbol(), QStringLiteral("wand.and.rays"));
    EXPECT_EQ(mode->caption(), rig.texts->text(QStringLiteral("scroll.hud.switchAuto")));
    rig.model.setAutoMode(true);
    EXPECT_EQ(mode->symbol(), QStringLiteral("hand.draw"));
    EXPECT_EQ(mode->caption(), rig.texts->text(QStringLiteral("scroll.hud.switchManual")));
    EXPECT_FALSE(mode->isProminent());
}

TEST_F(ScrollCaptureWindowsTest, StatusLineShowsEveryStatusInEnglishAndWarnsInOrange)
{
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {}, rig.screens);
    ScrollCaptureHUDBar* bar = panel.bar();
    ASSERT_NE(bar, nullptr);
    for (const ScrollCaptureHUDState& state : everyStatus()) {
        apply(rig.model, state);
        const QString key = ScrollCaptureHUD::hintKey(state);
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(bar->statusText().isEmpty());
        EXPECT_NE(bar->statusText(), key) << "no English text";
        EXPECT_EQ(bar->statusSymbolName(),
                  ScrollCaptureHUD::symbolName(ScrollCaptureHUD::statusSymbol(state)));
        EXPECT_EQ(bar->statusColor() == ScrollCaptureChrome::waitingColor(false),
                  ScrollCaptureHUD::showsWarning(state));
        // The window follows the longest text in full.
        QCoreApplication::sendPostedEvents();
        auto* hint = bar->findChild<QLabel*>(QStringLiteral("scrollCaptureHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
        EXPECT_GE(panel.window()->width(), hint->width() + 2 * ScrollCaptureHUDPanel::paddingX);
    }
    for (const char* key : {"scroll.hud.switchAuto", "scroll.hud.switchManual", "scroll.hud.cancel",
                            "scroll.hud.finish", "scroll.hud.recording"})
        EXPECT_NE(rig.texts->text(QString::fromLatin1(key)), QString::fromLatin1(key));

    // Waiting for the pointer wins over paused.
    ScrollCaptureHUDState both;
    both.paused = true;
    both.awaitingPointer = true;
    apply(rig.model, both);
    EXPECT_EQ(bar->statusText(), rig.texts->text(QStringLiteral("scroll.hud.pointerOutside")));
    EXPECT_EQ(bar->statusSymbolName(), QStringLiteral("exclamationmark.triangle.fill"));

    rig.model.setCapturedPoints(1234.9);
    rig.model.setProgress(0.456);
    EXPECT_EQ(bar->sizeText(), QStringLiteral("1234 pt \u00B7 46%"));
    rig.model.setProgress(std::nullopt);
    EXPECT_EQ(bar->sizeText(), QStringLiteral("1234 pt"));
}

TEST_F(ScrollCaptureWindowsTest, RecordingMarkShowsWhileTheSessionRecords)
{
    ScrollCaptureHUDPanel panel(rig.deps());
    panel.show(region, rig.model, {}, rig.screens);
    ScrollCaptureHUDBar* bar = panel.bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->showsRecordingMark());
    const int without = panel.window()->sizeHint().width();
    rig.model.setRecordingFrames(true);
    EXPECT_TRUE(bar->showsRecordingMark());
    auto* mark = bar->findChild<QLabel*>(QStringLiteral("scrollCaptureRecording"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(mark->text().contains(rig.texts->text(QStringLiteral("scroll.hud.recording"))));
    EXPECT_GE(panel.window()->sizeHint().width(), without);
}

TEST_F(ScrollCaptureWindowsTest, LongTextsWidenTheBarInsteadOfBeingCut)
{
    LongTexts texts;
    ScrollCaptureChromeDeps deps = rig.deps();
    deps.texts = &texts;
    ScrollCaptureHUDPanel panel(deps);
    panel.show(region, rig.model, {}, rig.screens);
    auto* hint = panel.bar()->findChild<QLabel*>(QStringLiteral("scrollCaptureHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
    EXPECT_GE(panel.window()->width(), hint->width() + 2 * ScrollCaptureHUDPanel::paddingX);
    EXPECT_FALSE(QRectF(panel.window()->geometry()).intersects(region));
}

} // namespace tulvo
