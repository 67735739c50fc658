#include "translationcardview/TranslationCardPanel.h"

#include "CardViewFixture.h"
#include "fakes/FakeCardDesktop.h"
#include "fakes/FakeTranslationCardWork.h"
#include "translationcard/TranslationCardGeometry.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

using namespace tulvo;
using namespace tulvo::card_view_testing;

namespace card_panel_test {

class TranslationCardPanelTest : public CardViewFixture {
protected:
    ~TranslationCardPanelTest() override
    {
        if (panel) panel->model().cancel();
        panel.reset();
        mainQueue->runPending();
    }

    TranslationCardPanel& makePanel(TranslationCardLayout layout, bool regionCard = false)
    {
        preferences->setCardLayout(layout);
        std::unique_ptr<TranslationResultModel> cardModel;
        if (regionCard) {
            QImage image(40, 20, QImage::Format_ARGB32);
            image.fill(Qt::white);
            cardModel = std::make_unique<TranslationResultModel>(modelDeps(), image,
                                                                 QRectF(100, 100, 300, 200), actions());
        } else {
            cardModel = std::make_unique<TranslationResultModel>(
                modelDeps(), QStringLiteral("Hello world"), QStringLiteral("Hallo Welt"),
                TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")}, QStringLiteral("Alpha"),
                QRectF(100, 100, 300, 200), actions());
        }
        panel = std::make_unique<TranslationCardPanel>(TranslationCardPanel::Deps{
            std::move(cardModel), *preferences, desktop, router, mainQueue,
            [this](TranslationResultModel& m) {
                return std::make_unique<TranslationResultView>(TranslationResultView::Deps{
                    m, *localization, *preferences, work, [] { return true; }, speaker, mainQueue,
                    PanelTheme(false, AccentColor::blue), [] { return Qt::KeyboardModifiers(); }});
            }});
        panel->onDismiss = [this] { ++dismissals; };
        return *panel;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(panel.get(), &event);
    }

    FakeCardDesktop desktop;
    PinnedStickerMagnifyEventRouter router;
    std::unique_ptr<TranslationCardPanel> panel;
    int dismissals = 0;
};

} // namespace card_panel_test

using namespace card_panel_test;

TEST_F(TranslationCardPanelTest, FirstSizeComesFromTheStoredSizeAndTheLayout)
{
    struct Case {
        std::optional<QSizeF> stored;
        TranslationCardLayout layout;
        QSize expected;
    };
    const Case cases[] = {
        {std::nullopt, TranslationCardLayout::horizontal, {480, 280}},
        {std::nullopt, TranslationCardLayout::vertical, {480, 180}},
        {QSizeF(600, 400), TranslationCardLayout::horizontal, {600, 400}},
        {QSizeF(600, 400), TranslationCardLayout::vertical, {600, 180}},
        {QSizeF(150, 400), TranslationCardLayout::horizontal, {480, 280}}, // below 200 x 120: ignored
    };
    for (const Case& c : cases) {
        preferences->setCardSize(c.stored);
        TranslationCardPanel& card = makePanel(c.layout);
        EXPECT_EQ(card.size(), c.expected) << c.expected.width() << "x" << c.expected.height();
        EXPECT_EQ(card.isUserSized(), c.stored && c.stored->width() >= 200);
        panel.reset();
    }
}

TEST_F(TranslationCardPanelTest, PlacesAtTheTopRightOfTheVisibleAreaInQtCoordinates)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    // The region lies on the screen; its visible area is (0, 25, 1440, 875) in y-up terms.
    card.place(QRectF(100, 300, 200, 100), {});
    EXPECT_EQ(card.geometry(), QRect(952, 8, 480, 280));
    EXPECT_EQ(card.frameYUp(), QRectF(952, 612, 480, 280));
    // Its top edge (892) less the visible bottom (25) less the margin.
    EXPECT_EQ(card.growthLimit(), 892 - 25 - 8);

    // A second card cascades 26 points down.
    const QRectF first = card.frameYUp();
    card.place(QRectF(100, 300, 200, 100), {first});
    EXPECT_EQ(card.geometry(), QRect(952, 34, 480, 280));
}

TEST_F(TranslationCardPanelTest, StackedCardGrowsWithContentAndNeverShrinksWhileBusy)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::vertical, true);
    card.place(QRectF(100, 300, 200, 100), {});
    ASSERT_EQ(card.model().phase(), TranslationResultModel::Phase::recognizing);

    card.fit(300);
    EXPECT_EQ(card.height(), 336);
    card.fit(100); // still recognising: smaller content keeps the card
    EXPECT_EQ(card.height(), 336);
    card.fit(2000); // capped at the growth limit
    EXPECT_EQ(card.height(), static_cast<int>(card.growthLimit()));
    EXPECT_TRUE(card.model().contentScrolls());
    card.fit(0); // ignored
    EXPECT_EQ(card.height(), static_cast<int>(card.growthLimit()));
}

TEST_F(TranslationCardPanelTest, ResizingAStackedCardStopsAtItsContentAndKeepsTheStoredHeight)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::vertical);
    card.place(QRectF(100, 300, 200, 100), {});
    card.fit(300);
    const QRectF start = card.frameYUp();

    // Dragging down far: no taller than content + chrome.
    card.resizeFromBottomRight(QSizeF(40, -1000), start);
    EXPECT_EQ(card.frameYUp().height(), 336);
    EXPECT_EQ(card.frameYUp().width(), 520);
    EXPECT_EQ(card.frameYUp().y() + card.frameYUp().height(), start.y() + start.height()); // top kept
    EXPECT_FALSE(card.model().contentScrolls());
    // Dragging up past the minimum stops at 180, and the content now scrolls.
    card.resizeFromBottomRight(QSizeF(0, 1000), start);
    EXPECT_EQ(card.frameYUp().height(), 180);
    EXPECT_TRUE(card.model().contentScrolls());
    EXPECT_EQ(card.userHeight(), 180);

    card.persistUserSize();
    EXPECT_EQ(preferences->cardSize(), QSizeF(480, 280)); // width stored, height left at its default
}

TEST_F(TranslationCardPanelTest, SideBySideResizeIsStored)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    card.place(QRectF(100, 300, 200, 100), {});
    card.resizeFromBottomRight(QSizeF(-1000, 1000), card.frameYUp());
    EXPECT_EQ(card.size(), QSize(320, 180));
    card.persistUserSize();
    EXPECT_EQ(preferences->cardSize(), QSizeF(320, 180));
    EXPECT_TRUE(card.isUserPositioned());
}

TEST_F(TranslationCardPanelTest, KeysChangeTextSizeTranslateAndDismiss)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    card.model().setFontSize(30);
    press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(card.model().fontSize(), 30);
    press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(card.model().fontSize(), 29);
    press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(card.model().fontSize(), 13);
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(card.model().fontSize(), 14);
    press(Qt::Key_0); // without Ctrl: nothing
    EXPECT_EQ(card.model().fontSize(), 14);

    ASSERT_FALSE(card.model().isTranslatingAnything());
    press(Qt::Key_Return);
    EXPECT_TRUE(card.model().isTranslatingAnything());
    // Return translates afresh as submitting the source does: the last results go first.
    const QString engine = card.model().selectedProviderID();
    mainQueue->runPending();
    ASSERT_EQ(work.textCalls.size(), 1u);
    work.textCalls.back().done(FakeTranslationCardWork::outcome(QStringLiteral("Hallo Welt"), engine));
    ASSERT_TRUE(card.model().hasResult(engine));
    press(Qt::Key_Enter);
    EXPECT_TRUE(card.model().outputs().empty());
    EXPECT_EQ(card.model().status(engine), TranslationResultModel::EngineStatus::running());
    mainQueue->runPending();
    EXPECT_EQ(work.textCalls.size(), 2u);

    // Escape closes a card kept on screen too.
    card.model().setKeptOnScreen(true);
    press(Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(TranslationCardPanelTest, CtrlWheelStepsTextSizeAndSmallDeltasAddUp)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    card.show();
    ASSERT_NE(card.windowHandle(), nullptr);
    const auto wheelBy = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        return QCoreApplication::sendEvent(card.windowHandle(), &event);
    };
    const auto wheel = [&](int angle, Qt::KeyboardModifiers modifiers) {
        return wheelBy(QPoint(0, angle), modifiers);
    };
    wheel(120, Qt::ControlModifier); // one notch, one step
    EXPECT_EQ(card.model().fontSize(), 14);
    for (int i = 0; i < 7; ++i)
        wheel(15, Qt::ControlModifier); // a touchpad's small steps: 7 x 0.75
    EXPECT_EQ(card.model().fontSize(), 14);
    wheel(15, Qt::AltModifier); // the eighth makes 6
    EXPECT_EQ(card.model().fontSize(), 15);
    wheel(120, Qt::NoModifier); // plain scrolling is the content's
    EXPECT_EQ(card.model().fontSize(), 15);

    // Qt on X11 hands a wheel turned with Alt held over on the horizontal axis.
    wheelBy(QPoint(120, 0), Qt::AltModifier);
    EXPECT_EQ(card.model().fontSize(), 16);
    wheelBy(QPoint(-240, 0), Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(card.model().fontSize(), 14);
    // With Ctrl alone a sideways tilt is not a turn of the wheel.
    wheelBy(QPoint(120, 0), Qt::ControlModifier);
    EXPECT_EQ(card.model().fontSize(), 14);
}

TEST_F(TranslationCardPanelTest, SlowPinchOverTheCardAddsUpAndOneElsewhereIsLeftAlone)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    card.place(QRectF(100, 300, 200, 100), {});
    card.show();
    card.startListeningForPinch();
    const auto pinch = [&](double value) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  QPointF(), QPointF(), QPointF(), value, QPointF());
        return QCoreApplication::sendEvent(card.windowHandle(), &event);
    };
    desktop.pointerAt = card.geometry().center();
    for (int i = 0; i < 10; ++i)
        pinch(0.02);                        // each alone rounds back to 13
    EXPECT_EQ(card.model().fontSize(), 16); // 13 * 1.02^10 = 15.85

    desktop.pointerAt = QPointF(10, 800);
    pinch(0.5);
    EXPECT_EQ(card.model().fontSize(), 16);
}

// Renders the card window in both appearances for a look (TULVO_CARD_PNG_DIR names the folder).
TEST_F(TranslationCardPanelTest, RendersInLightAndDark)
{
    const QByteArray folderName = qgetenv("TULVO_CARD_PNG_DIR");
    for (const bool dark : {false, true}) {
        TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
        card.view()->setTheme(PanelTheme(dark, AccentColor::blue));
        card.place(QRectF(100, 300, 200, 100), {});
        card.show();
        const QImage picture = card.grab().toImage();
        ASSERT_EQ(picture.size(), card.size() * picture.devicePixelRatio());
        // The grip sits in the bottom-right corner of the card.
        EXPECT_EQ(card.resizeGrip()->mapTo(&card, QPoint(16, 16)),
                  QPoint(card.width(), card.height()) - QPoint(3, 3));
        if (!folderName.isEmpty())
            picture.save(QString::fromLocal8Bit(folderName) +
                         (dark ? u"/card-dark.png"_qs : u"/card-light.png"_qs));
        panel.reset();
    }
}

TEST_F(TranslationCardPanelTest, WithoutAWindowManagerTheCardFollowsThePointerAndSettlesOnScreen)
{
    TranslationCardPanel& card = makePanel(TranslationCardLayout::horizontal);
    card.place(QRectF(100, 300, 200, 100), {});
    card.show();
    const auto mouse = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), QPointF(global), Qt::LeftButton, buttons,
                          Qt::ControlModifier);
        return QCoreApplication::sendEvent(card.windowHandle(), &event);
    };
    // Ctrl+press starts the move; the offscreen platform has no window manager to hand it to.
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, QPoint(1000, 20), Qt::LeftButton));
    EXPECT_TRUE(card.isUserPositioned());
    mouse(QEvent::MouseMove, QPoint(1200, 700), Qt::LeftButton);
    EXPECT_EQ(card.pos(), QPoint(952 + 200, 8 + 680));
    mouse(QEvent::MouseButtonRelease, QPoint(1200, 700), Qt::NoButton);
    // Dropped partly off the visible area: moved back in, and the growth limit follows its top.
    EXPECT_EQ(card.geometry(), QRect(1440 - 480, 875 - 280, 480, 280));
    EXPECT_EQ(card.growthLimit(), card.frameYUp().y() + 280 - 25 - 8);
}
