#include "pastequeueui/PasteQueueHUDView.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace paste_queue_hud_view_test {

using State = PasteQueue::EntryState;
using Control = PasteQueueHUDView::Control;

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/pastequeue-renders");
    QDir().mkpath(folder);
    return folder;
}

void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace paste_queue_hud_view_test

using namespace paste_queue_hud_view_test;

class PasteQueueHUDViewTest : public ::testing::Test {
protected:
    PasteQueueHUDViewTest()
    {
        PasteQueueHUDActions actions;
        actions.pasteRow = [this](std::size_t row) {
            calls.push_back(QStringLiteral("pasteRow %1").arg(row));
        };
        actions.move = [this](std::size_t from, std::size_t to) {
            calls.push_back(QStringLiteral("move %1 %2").arg(from).arg(to));
        };
        actions.togglePause = [this] { calls.push_back(QStringLiteral("togglePause")); };
        actions.stepBack = [this] { calls.push_back(QStringLiteral("stepBack")); };
        actions.skip = [this] { calls.push_back(QStringLiteral("skip")); };
        actions.reverse = [this] { calls.push_back(QStringLiteral("reverse")); };
        actions.toggleKeepsList = [this] { calls.push_back(QStringLiteral("toggleKeepsList")); };
        actions.end = [this] { calls.push_back(QStringLiteral("end")); };
        std::vector<std::int64_t> ids;
        std::vector<QString> titles;
        const std::vector<QString> names = {QStringLiteral("Meeting notes for Thursday"),
                                            QStringLiteral("https://example.org/tulvo"),
                                            QStringLiteral("Invoice 2031 · total due"),
                                            QStringLiteral("Screenshot 12:04"),
                                            QStringLiteral("SELECT * FROM clips"),
                                            QStringLiteral("Address line two"),
                                            QStringLiteral("Colour #3366FF"),
                                            QStringLiteral("Last clip of the day"),
                                            QStringLiteral("Ten"),
                                            QStringLiteral("Eleven")};
        for (std::size_t i = 0; i < names.size(); ++i) {
            ids.push_back(static_cast<std::int64_t>(i));
            titles.push_back(names[i]);
        }
        model.reset(ids, titles, false, actions);
        model.setQueue({{State::pasted, State::unconfirmed, State::ready, State::loading, State::failed,
                         State::skipped, State::loading, State::loading, State::loading, State::loading},
                        2,
                        false,
                        false,
                        true,
                        true,
                        true});
        view.resize(300, 268);
        view.show();
    }

    void press(Qt::MouseButton button, const QPointF& at)
    {
        QTest::mousePress(&view, button, Qt::NoModifier, at.toPoint());
    }
    void clickRow(std::size_t row)
    {
        const QRectF frame = view.rowRect(row);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(frame.left() + 60), int(frame.center().y())));
    }
    void dragGrip(std::size_t row, double dy)
    {
        const QPoint start = view.gripRect(row).center().toPoint();
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(start) + QPointF(0, dy * step / 4),
                             view.mapToGlobal(QPointF(start) + QPointF(0, dy * step / 4)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &move);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, int(dy)));
    }
    QImage render(bool dark)
    {
        view.setTheme(PanelTheme(dark, AccentColor::graphite));
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(dark ? QColor(40, 44, 52) : QColor(228, 232, 238));
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QApplication* application = testing::widgetApplication();
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    PasteQueueHUDModel model;
    PasteQueueHUDView view{model, *texts, mainQueue};
    std::vector<QString> calls;
};

TEST(PasteQueueHUDViewRules, ProgressCountsTheDueRowOrTheWholeList)
{
    EXPECT_EQ(PasteQueueHUDView::progress(0, std::nullopt), QString());
    EXPECT_EQ(PasteQueueHUDView::progress(4, 0), QStringLiteral("1 / 4"));
    EXPECT_EQ(PasteQueueHUDView::progress(4, 2), QStringLiteral("3 / 4"));
    EXPECT_EQ(PasteQueueHUDView::progress(4, std::nullopt), QStringLiteral("4 / 4"));
}

TEST(PasteQueueHUDViewRules, RowOpacityAndHintFollowTheState)
{
    const std::vector<std::pair<State, double>> opacities = {
        {State::loading, 1.0}, {State::ready, 1.0},   {State::unconfirmed, 0.85}, {State::failed, 0.45},
        {State::posted, 0.45}, {State::pasted, 0.45}, {State::skipped, 0.45}};
    for (const auto& [state, opacity] : opacities)
        EXPECT_DOUBLE_EQ(PasteQueueHUDView::rowOpacity(state), opacity) << int(state);
    EXPECT_EQ(PasteQueueHUDView::hintKey(true, true), QStringLiteral("pasteQueue.hud.pausedHint"));
    EXPECT_EQ(PasteQueueHUDView::hintKey(false, true), QStringLiteral("pasteQueue.hud.collectHint"));
    EXPECT_EQ(PasteQueueHUDView::hintKey(false, false), QStringLiteral("pasteQueue.hud.hint"));
}

TEST_F(PasteQueueHUDViewTest, RendersInLightAndDark)
{
    for (const bool dark : {false, true}) {
        const QImage image = render(dark);
        EXPECT_TRUE(image.save(renderFolder() + (dark ? "/hud-dark.png" : "/hud-light.png")));
        // The due row's accent wash differs from the plain surface beside the list.
        const QRectF due = view.rowRect(2);
        EXPECT_NE(image.pixelColor(int(due.left() + 30) * 2, int(due.center().y()) * 2),
                  image.pixelColor(int(due.left() + 30) * 2, int(due.bottom() + 14) * 2));
    }
    model.reset({}, {}, true, *model.actions());
    model.setQueue({{}, std::nullopt, true, false, false, false, false});
    EXPECT_TRUE(render(false).save(renderFolder() + "/hud-empty-paused-light.png"));
    EXPECT_EQ(view.footerLine(), texts->text(QStringLiteral("pasteQueue.hud.pausedHint")));
}

TEST_F(PasteQueueHUDViewTest, ClicksOnRowsPasteThemExceptFailedOnes)
{
    clickRow(1);
    clickRow(4); // failed
    clickRow(5); // skipped: pasted again
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("pasteRow 1"), QStringLiteral("pasteRow 5")}));
}

TEST_F(PasteQueueHUDViewTest, AGripDragPastHalfARowMovesIt)
{
    dragGrip(1, 16);
    dragGrip(3, 1.5); // under the drag distance: a press on the grip does nothing
    dragGrip(2, -40);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("move 1 2"), QStringLiteral("move 2 0")}));
    EXPECT_FALSE(view.reorder().isDragging());
}

TEST_F(PasteQueueHUDViewTest, TheFooterExplainsTheGripAndTheWarningWhileThePointerIsOnThem)
{
    const QString hint = texts->text(QStringLiteral("pasteQueue.hud.hint"));
    EXPECT_EQ(view.footerLine(), hint);
    QTest::mouseMove(&view, view.gripRect(2).center().toPoint());
    EXPECT_EQ(view.footerLine(), texts->text(QStringLiteral("pasteQueue.hud.dragToReorder")));
    const QRectF unconfirmed = view.gripRect(1);
    QTest::mouseMove(&view, QPoint(int(unconfirmed.left() - 7), int(unconfirmed.center().y())));
    EXPECT_EQ(view.footerLine(), texts->text(QStringLiteral("pasteQueue.hud.unconfirmed")));
    QTest::mouseMove(&view, QPoint(int(view.rowRect(3).left() + 60), int(view.rowRect(3).center().y())));
    EXPECT_EQ(view.footerLine(), hint);
}

TEST_F(PasteQueueHUDViewTest, ButtonsFollowTheQueueAndCallTheirActions)
{
    EXPECT_EQ(view.button(Control::pause)->property("symbol").toString(), QStringLiteral("pause.fill"));
    EXPECT_EQ(view.button(Control::keepList)->property("active").toBool(), false);
    model.setQueue({model.states(), 2, true, true, false, true, true});
    EXPECT_EQ(view.button(Control::pause)->property("symbol").toString(), QStringLiteral("play.fill"));
    EXPECT_EQ(view.button(Control::pause)->accessibleName(),
              texts->text(QStringLiteral("pasteQueue.hud.resume")));
    EXPECT_EQ(view.button(Control::keepList)->property("symbol").toString(), QStringLiteral("pin.fill"));
    EXPECT_TRUE(view.button(Control::keepList)->property("active").toBool());
    for (const Control control : {Control::close, Control::pause, Control::stepBack, Control::skip,
                                  Control::reverse, Control::keepList})
        view.button(control)->click();
    // Step back is disabled: it shows its tooltip but does nothing.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("end"), QStringLiteral("togglePause"),
                                           QStringLiteral("skip"), QStringLiteral("reverse"),
                                           QStringLiteral("toggleKeepsList")}));
}

TEST_F(PasteQueueHUDViewTest, ATooltipShowsOnlyAfterThePointerRestedOnTheButton)
{
    QAbstractButton* skip = view.button(Control::skip);
    QAbstractButton* reverse = view.button(Control::reverse);
    hover(skip, true);
    clock->advance(0.3);
    hover(skip, false);
    hover(reverse, true);
    clock->advance(0.3);
    EXPECT_FALSE(view.tipControl().has_value());
    clock->advance(0.1);
    EXPECT_EQ(view.tipControl(), reverse->accessibleName());
    hover(reverse, false);
    EXPECT_FALSE(view.tipControl().has_value());
    // A disabled button still gets its tooltip.
    QAbstractButton* back = view.button(Control::stepBack);
    model.setQueue({model.states(), 2, false, false, false, true, true});
    hover(back, true);
    clock->advance(0.4);
    EXPECT_EQ(view.tipControl(), back->accessibleName());
}

TEST_F(PasteQueueHUDViewTest, TheDueRowIsScrolledIntoTheMiddle)
{
    EXPECT_DOUBLE_EQ(view.scrollOffset(), std::max(0.0, 2.5 * 26 - view.listRect().height() / 2));
    model.setQueue({model.states(), 9, false, false, true, true, true});
    const QRectF due = view.rowRect(9);
    EXPECT_TRUE(view.listRect().contains(due)) << due.top() << " " << view.listRect().bottom();
    const double offset = view.scrollOffset();
    model.setQueue({model.states(), std::nullopt, false, false, true, true, true});
    EXPECT_DOUBLE_EQ(view.scrollOffset(), offset);
}

} // namespace tulvo
