#include "pincolor/PinnedColorView.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePinWindowHandle.h"
#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pinchrome/FakePinWindow.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pin/PinnedColorModel.h"
#include "pinsession/PinnedImageSessionController.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tulvo::pinned_color_view_testing {

// Seven colours (two rows of six cells, the last five empty) in a 600 by 200 card at (300, 200);
// colour 2 is named, colour 3 is translucent. Events go to the card's mouse handling with the global
// positions a pointer on that window would give.
class PinnedColorViewTest : public ::testing::Test {
protected:
    // The application comes before the fixture's widgets.
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedColorViewTest()
    {
        window.setGeometry(300, 200, 600, 200);
        session.setMinimumResizeSize({72, 72});
        session.setWindow(handle);
        PinnedColorPayload payload;
        for (int i = 0; i < 7; ++i)
            payload.colors.push_back(PinnedColorModel::make(i / 7.0, 0.2, 0.8));
        payload.colors[2].name = QStringLiteral("accent");
        payload.colors[3] = PinnedColorModel::make(1, 0, 0, 0.5);
        view = new PinnedColorView(payload, session, {texts, queue, pasteboard, ledger},
                                   {.onHoverChanged = [this](bool inside) { hovers.push_back(inside); },
                                    .onPointerMoved = [this] { ++pointerMoves; },
                                    .onRightClick = [this](QPoint global) { rightClicks.push_back(global); }},
                                   &window);
        view->setGeometry(0, 0, 600, 200);
        window.show();
    }

    void send(QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton,
              Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(type, local, QPointF(300, 200) + local, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view->interaction(), &event);
    }
    // A click at `local`, y down from the card's top.
    void click(QPointF local)
    {
        send(QEvent::MouseButtonPress, local);
        send(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    }
    // The middle of cell `index`.
    static QPointF cell(int index) { return {(index % 6) * 100.0 + 50, (index / 6) * 100.0 + 50}; }

    std::optional<QString> clipboardText()
    {
        const std::vector<GeneralPasteboard::Item> items = pasteboard.items();
        if (items.empty()) return std::nullopt;
        for (const Representation& representation : items.front())
            if (representation.uti == UTI::plainText) return QString::fromUtf8(representation.data);
        return std::nullopt;
    }

    QImage rendered()
    {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    }

    KeyLocalizer texts;
    ManualMainQueue queue{std::make_shared<ManualClock>()};
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    PinnedImageSessionController session{QSizeF(600, 200), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(
                                             std::make_shared<FakePinnedImageZoomHUDPresenting::Record>())};
    std::shared_ptr<FakePinWindowHandle> handle =
        std::make_shared<FakePinWindowHandle>(QRectF(300, 200, 600, 200));
    testing::FakePinWindow window;
    PinnedColorView* view = nullptr;
    std::vector<bool> hovers;
    int pointerMoves = 0;
    std::vector<QPoint> rightClicks;
};

TEST_F(PinnedColorViewTest, aClickCopiesTheSwatchsHexCodeAsTheProgramsOwnWrite)
{
    click(cell(2));
    EXPECT_EQ(clipboardText(), QStringLiteral("#4933CC")) << "the code alone, never the name";
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
    EXPECT_EQ(view->copiedIndex(), 2);

    click(cell(3));
    EXPECT_EQ(clipboardText(), QStringLiteral("#FF000080")) << "a translucent colour keeps its alpha digits";
    click(cell(6));
    EXPECT_EQ(clipboardText(), QStringLiteral("#DB33CC"));
    EXPECT_EQ(pasteboard.writes(), 3);
}

TEST_F(PinnedColorViewTest, emptyCellsAndDragsCopyNothing)
{
    click(cell(7));
    click(cell(11));
    // A press that travels is a move of the pin, not a click.
    send(QEvent::MouseButtonPress, cell(0));
    send(QEvent::MouseMove, cell(0) + QPointF(20, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, cell(0) + QPointF(20, 0), Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(pasteboard.writes(), 0);
    EXPECT_EQ(view->copiedIndex(), std::nullopt);
}

TEST_F(PinnedColorViewTest, aWriteToAnotherClipboardRegistersNothing)
{
    pasteboard.setGeneral(false);
    click(cell(1));
    ASSERT_EQ(pasteboard.writes(), 1);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), std::nullopt);
}

TEST_F(PinnedColorViewTest, theCopiedMarkLastsOnePointOneSecondsAfterTheLastClick)
{
    click(cell(2));
    queue.clock().advance(0.5);
    click(cell(5));
    EXPECT_EQ(view->copiedIndex(), 5) << "the mark moves at once";

    queue.clock().advance(0.7); // 1.2 s after the first click
    EXPECT_EQ(view->copiedIndex(), 5) << "the first click's clearing was cancelled";
    queue.clock().advance(0.35);
    EXPECT_EQ(view->copiedIndex(), 5);
    queue.clock().advance(0.1); // 1.15 s after the second click
    EXPECT_EQ(view->copiedIndex(), std::nullopt);
}

TEST_F(PinnedColorViewTest, hoverMovesAndRightClicksGoToTheWindow)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(310, 210));
    QApplication::sendEvent(&view->interaction(), &enter);
    send(QEvent::MouseMove, {200, 100}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {200, 100}, Qt::RightButton, Qt::RightButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view->interaction(), &leave);

    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
    EXPECT_EQ(pointerMoves, 1);
    EXPECT_EQ(rightClicks, (std::vector<QPoint>{{500, 300}}));
    EXPECT_EQ(pasteboard.writes(), 0) << "a right click copies nothing";
}

TEST_F(PinnedColorViewTest, draggingAnEdgeResizesThePinNoSmallerThanItsMinimum)
{
    send(QEvent::MouseButtonPress, {599, 100});
    send(QEvent::MouseMove, {399, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(handle->frame(), QRectF(300, 200, 400, 200));
    send(QEvent::MouseMove, {-100, 100}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-100, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(handle->frame(), QRectF(300, 200, 72, 200));
    EXPECT_EQ(session.initialSize(), QSizeF(72, 200));
    EXPECT_EQ(pasteboard.writes(), 0);
}

TEST_F(PinnedColorViewTest, swatchesShowTheirColourAndTranslucentOnesACheckerboard)
{
    const QImage image = rendered();
    // Away from the labels, at the top of each cell.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 51, 204));
    // Colour 3 is red at half alpha over the grey and white squares: the two squares differ.
    const QColor overGrey = image.pixelColor(304, 4);  // square (0, 0): grey
    const QColor overWhite = image.pixelColor(312, 4); // square (1, 0): white
    EXPECT_EQ(overWhite.red(), 255);
    EXPECT_NEAR(overWhite.green(), 128, 1);
    EXPECT_NEAR(overGrey.red(), 236, 1); // half of 255 and half of the grey's 217
    EXPECT_NEAR(overGrey.green(), 108, 1);
    EXPECT_EQ(image.pixelColor(305, 13), overWhite) << "the next row starts white";
    // An empty cell shows the window's surface, not a swatch.
    EXPECT_GT(qAlpha(image.pixel(250, 150)), 0);
    EXPECT_NE(image.pixelColor(250, 150).rgb(), image.pixelColor(50, 150).rgb());
    // Corners are rounded off.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(PinnedColorViewTest, aFullyTransparentPinShowsOnlyItsOutlineWhileRevealed)
{
    session.setOpacity(0);
    session.setCommandRevealingTransparentSticker(true);
    ASSERT_TRUE(view->isRevealingTransparent());
    QImage shown = rendered();
    EXPECT_EQ(qAlpha(shown.pixel(300, 100)), 0) << "the swatches are hidden";
    EXPECT_GT(qAlpha(shown.pixel(300, 0)), 200) << "the outline is drawn at full opacity";

    session.setCommandRevealingTransparentSticker(false);
    shown = rendered();
    EXPECT_EQ(qAlpha(shown.pixel(300, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(300, 100)), 0);
}

TEST_F(PinnedColorViewTest, aTranslucentPinIsDrawnAtItsOpacityWhateverTheReveal)
{
    session.setOpacity(0.3);
    session.setCommandRevealingTransparentSticker(true);
    EXPECT_FALSE(view->isRevealingTransparent());
    const QImage shown = rendered();
    EXPECT_NEAR(qAlpha(shown.pixel(20, 20)), 0.3 * 255, 2);
}

TEST(PinnedColorViewSingleTest, oneColourFillsTheCardAndCopiesFromAnywhereInsideIt)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    ManualMainQueue queue{std::make_shared<ManualClock>()};
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    PinnedImageSessionController session{QSizeF(220, 180), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(
                                             std::make_shared<FakePinnedImageZoomHUDPresenting::Record>())};
    testing::FakePinWindow window;
    window.setGeometry(0, 0, 220, 180);
    auto* view = new PinnedColorView(
        PinnedColorPayload{{PinnedColorModel::make(0.2, 0.4, 1, 1, QStringLiteral("sky"))}}, session,
        {texts, queue, pasteboard, ledger}, {}, &window);
    view->setGeometry(0, 0, 220, 180);
    window.show();
    EXPECT_EQ(view->toolTip(), QStringLiteral("sticker.hint.color"));

    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view->render(&image);
    EXPECT_EQ(image.pixelColor(200, 20), QColor(51, 102, 255));

    const QPointF at(200, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view->interaction(), &press);
    QApplication::sendEvent(&view->interaction(), &release);
    ASSERT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(view->copiedIndex(), 0);
}

} // namespace tulvo::pinned_color_view_testing
