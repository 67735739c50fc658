#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveSpotlightView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tulvo::liveoverlayview {
namespace {

class LiveAnnotationCanvasViewTest : public ::testing::Test {
protected:
    LiveAnnotationCanvasViewTest()
        : clock(std::make_shared<ManualClock>()), queue(std::make_shared<ManualMainQueue>(clock)),
          view(QSize(300, 200), LiveCanvasServices{queue, clock, nullptr})
    {
        view.canvas().isDrawingEnabled = true;
        view.canvas().onDocumentChange = [this] { ++documentChanges; };
    }
    ~LiveAnnotationCanvasViewTest() override { clock->close(); }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    void drag(const std::vector<QPointF>& points)
    {
        send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    }

    // A click with the text tool on empty canvas: the field it opens, or null.
    widgets::InlineTextField* openNewTextField(QPointF at)
    {
        view.show();
        view.canvas().tool = annotation::AnnotationTool::text;
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        return view.textField();
    }

    QImage rendered()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ManualMainQueue> queue;
    LiveAnnotationCanvasView view;
    int documentChanges = 0;
};

TEST_F(LiveAnnotationCanvasViewTest, ADragDrawsAStrokeTheViewPaints)
{
    view.canvas().tool = annotation::AnnotationTool::freehand;
    drag({{50, 100}, {100, 100}, {150, 100}, {250, 100}});
    ASSERT_EQ(view.canvas().document().elements.size(), 1u);
    EXPECT_EQ(view.canvas().document().elements.front().kind.kind(),
              annotation::AnnotationKind::Case::freehand);
    EXPECT_EQ(documentChanges, 1);
    view.canvas().clearSelection();

    const QImage image = rendered();
    const QColor onStroke = image.pixelColor(150, 100);
    EXPECT_EQ(onStroke.alpha(), 255);
    EXPECT_GT(onStroke.red(), 200);
    EXPECT_LT(onStroke.green(), 100);
    EXPECT_EQ(image.pixelColor(150, 150).alpha(), 0);
}

TEST_F(LiveAnnotationCanvasViewTest, ALaserDragLeavesATrailButNoInk)
{
    view.canvas().tool = annotation::AnnotationTool::laser;
    drag({{50, 50}, {120, 50}, {200, 60}});
    EXPECT_TRUE(view.canvas().document().elements.empty());
    EXPECT_GT(rendered().pixelColor(100, 50).alpha(), 100);
    clock->advance(0.6);
    EXPECT_EQ(rendered().pixelColor(100, 50).alpha(), 0);
}

TEST_F(LiveAnnotationCanvasViewTest, WhileDrawingIsOffThePointerDrawsNothingAndTheWheelPassesOn)
{
    view.canvas().isDrawingEnabled = false;
    drag({{50, 100}, {250, 100}});
    EXPECT_TRUE(view.canvas().document().elements.empty());
    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setAccepted(true);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(LiveAnnotationCanvasViewTest, TextTypedInTheFieldIsCommittedWithReturn)
{
    widgets::InlineTextField* field = openNewTextField({60, 60});
    ASSERT_TRUE(view.canvas().isEditingText());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_GE(field->width(), 200);

    QTest::keyClicks(field, QStringLiteral("Hi"));
    EXPECT_EQ(view.canvas().state().textField->text, QStringLiteral("Hi"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(view.canvas().isEditingText());
    EXPECT_EQ(view.textField(), nullptr);
    ASSERT_EQ(view.canvas().document().elements.size(), 1u);
    EXPECT_EQ(*view.canvas().document().elements.front().kind.string(), QStringLiteral("Hi"));
}

TEST_F(LiveAnnotationCanvasViewTest, EscapeDiscardsWhatIsTypedInANewOrAnExistingText)
{
    widgets::InlineTextField* field = openNewTextField({60, 60});
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("gone"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(view.canvas().isEditingText());
    EXPECT_TRUE(view.canvas().document().elements.empty());

    field = openNewTextField({60, 60});
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Hi"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(view.canvas().document().elements.size(), 1u);
    view.canvas().beginTextEditing(annotation::AnnotationElement(view.canvas().document().elements.front()));
    field = view.textField();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Bye"));
    ASSERT_EQ(view.canvas().state().textField->text, QStringLiteral("Bye"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(view.canvas().isEditingText());
    ASSERT_EQ(view.canvas().document().elements.size(), 1u);
    EXPECT_EQ(*view.canvas().document().elements.front().kind.string(), QStringLiteral("Hi"));
    // Nothing was recorded for the abandoned edit: one undo takes back the text's creation.
    view.canvas().undo();
    EXPECT_TRUE(view.canvas().document().elements.empty());
}

TEST_F(LiveAnnotationCanvasViewTest, ResizingTheWidgetResizesTheCanvas)
{
    view.show();
    view.resize(600, 400);
    EXPECT_EQ(view.canvas().document().pixelSize(), (annotation::Size{600, 400}));
    const std::optional<QImage> ink = view.canvas().renderInk(2);
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->size(), QSize(1200, 800));
}

TEST(LiveOverlayStackTest, TheLayersBelowTheCanvasShowWhereThereIsNoInk)
{
    auto clock = std::make_shared<ManualClock>();
    auto queue = std::make_shared<ManualMainQueue>(clock);
    KeyableOverlayPanel panel;
    panel.resize(300, 200);
    auto* backdrop = new LiveBackdropView(&panel);
    backdrop->setGeometry(0, 0, 300, 200);
    backdrop->apply(LiveAnnotationBackdrop::blackboard);
    auto* spotlight = new LiveSpotlightView(&panel);
    spotlight->setGeometry(0, 0, 300, 200);
    auto* canvas =
        new LiveAnnotationCanvasView(QSize(300, 200), LiveCanvasServices{queue, clock, nullptr}, &panel);
    canvas->setGeometry(0, 0, 300, 200);
    canvas->canvas().isDrawingEnabled = true;
    canvas->canvas().tool = annotation::AnnotationTool::rectangle;
    canvas->canvas().setColor(annotation::colors::yellow);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 120), QPointF(120, 120), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(120, 120), QPointF(120, 120), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    canvas->canvas().clearSelection();

    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor board = image.pixelColor(250, 180);
    EXPECT_EQ(board.alpha(), 255);
    EXPECT_NEAR(board.redF(), 0.11, 0.01);
    const QColor ink = image.pixelColor(20, 70); // the rectangle's left edge
    EXPECT_GT(ink.green(), 150);
    EXPECT_GT(ink.red(), 200);
    clock->close();
}

} // namespace
} // namespace tulvo::liveoverlayview
