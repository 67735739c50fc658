#include "captureview/CaptureCardView.h"

#include "captureview/CaptureGlyphButton.h"
#include "captureview/CardCommandsRig.h"
#include "fakes/FakeCaptureCardEscapeWatcher.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/WidgetTestApplication.h"

#include <QDrag>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tulvo {
namespace capture_card_view_test {

QImage picture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// What the card reported to its host, in order.
struct Reports {
    std::vector<bool> hovers;
    int dismissals = 0;
    std::vector<double> swipes;
    std::vector<std::pair<double, double>> swipeEnds;
    int cancels = 0;
};

} // namespace capture_card_view_test

using namespace capture_card_view_test;

class CaptureCardViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }
    void TearDown() override { m_view.reset(); }

    CaptureCardView& make(CaptureCardItem item, CaptureCardCorner corner = CaptureCardCorner::bottomRight)
    {
        CaptureCardHost host;
        host.item = std::move(item);
        host.corner = corner;
        host.onHoverChange = [this](bool hovered) { reports.hovers.push_back(hovered); };
        host.onDismiss = [this] { ++reports.dismissals; };
        host.onSwipe = [this](double offset) { reports.swipes.push_back(offset); };
        host.onSwipeEnd = [this](double offset, double velocity) { reports.swipeEnds.emplace_back(offset, velocity); };
        host.onSwipeCancel = [this] { ++reports.cancels; };
        auto watcher = std::make_unique<FakeCaptureCardEscapeWatcher>();
        escape = watcher.get();
        CaptureCardViewDeps deps;
        deps.texts = &m_texts;
        deps.clock = clock;
        deps.escapeWatcher = std::move(watcher);
        deps.commands = cardCommands.commands;
        deps.dragRunner = [this](QDrag& drag, Qt::DropActions actions) {
            ++drags;
            draggedURLs = drag.mimeData()->urls();
            draggedImage = drag.mimeData()->hasImage();
            offeredActions = actions;
            hiddenDuringDrag = m_view->isBeingDragged();
            return dropAction;
        };
        m_view = std::make_unique<CaptureCardView>(std::move(host), std::move(deps));
        m_view->move(400, 300);
        m_view->show();
        return *m_view;
    }

    // Mouse events at a point of the card, its global position where the card now is.
    void mouse(QEvent::Type type, QPointF local, Qt::MouseButtons held, QWidget* target = nullptr)
    {
        QWidget* receiver = target ? target : m_view.get();
        const QPointF inReceiver = receiver == m_view.get() ? local : receiver->mapFrom(m_view.get(), local);
        const Qt::MouseButton button =
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, inReceiver, m_view->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &event);
    }
    void press(QPointF at, QWidget* target = nullptr) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, target); }
    void moveTo(QPointF at, QWidget* target = nullptr) { mouse(QEvent::MouseMove, at, Qt::LeftButton, target); }
    void release(QPointF at, QWidget* target = nullptr) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, target); }

    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), m_view->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(m_view.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_view.get(), &leave);
        }
    }

    std::vector<QString> shownSymbols() const
    {
        std::vector<QString> symbols;
        for (const auto* button : m_view->buttons()) symbols.push_back(button->symbol());
        return symbols;
    }

    CaptureGlyphButton* buttonFor(const QString& symbol) const
    {
        for (auto* button : m_view->buttons())
            if (button->symbol() == symbol) return button;
        return nullptr;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    captureview_testing::CardCommandsRig cardCommands;
    FakeCaptureCardEscapeWatcher* escape = nullptr;
    Reports reports;
    int drags = 0;
    QList<QUrl> draggedURLs;
    bool draggedImage = false;
    Qt::DropActions offeredActions;
    bool hiddenDuringDrag = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;

private:
    KeyLocalizer m_texts;
    std::unique_ptr<CaptureCardView> m_view;

protected:
    CaptureCardView& view() { return *m_view; }
};

// MARK: which buttons a card shows

struct ButtonsCase {
    const char* name;
    CaptureCardItem::Kind kind;
    // Which actions the item carries, by the first letter: c(opy), t(ext), r(anslate), e(dit),
    // p(in), v (reveal), d(elete), o(pen).
    const char* actions;
    std::vector<QString> symbols;
};

class CaptureCardButtonsTest : public CaptureCardViewTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(CaptureCardButtonsTest, ShowExactlyTheItemsActionsInOrderThenTheCloseButton)
{
    const ButtonsCase& c = GetParam();
    CaptureCardItem item;
    item.kind = c.kind;
    item.image = picture({400, 300}, Qt::darkCyan);
    item.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/capture.png"));
    int runs = 0;
    const auto action = [&runs] { ++runs; };
    for (const char* letter = c.actions; *letter; ++letter) {
        switch (*letter) {
        case 'c': item.onCopy = action; break;
        case 't': item.onCopyText = action; break;
        case 'r': item.onTranslate = action; break;
        case 'e': item.onEdit = action; break;
        case 'p': item.onPin = action; break;
        case 'v': item.onReveal = action; break;
        case 'd': item.onDelete = action; break;
        case 'o': item.onOpen = action; break;
        }
    }
    make(std::move(item));
    EXPECT_TRUE(view().buttons().empty()) << "a card that is not hovered shows no button at all";

    hover(true);
    auto expected = c.symbols;
    expected.push_back(QStringLiteral("xmark"));
    EXPECT_EQ(shownSymbols(), expected);
    // Every row button runs the item's action.
    for (auto* button : view().buttons()) {
        if (button->symbol() == QStringLiteral("xmark")) continue;
        const int before = runs;
        QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(), button->size()).center());
        EXPECT_EQ(runs, before + 1) << button->symbol().toStdString();
    }

    hover(false);
    EXPECT_TRUE(view().buttons().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Items, CaptureCardButtonsTest,
    ::testing::Values(
        ButtonsCase{"imageWithoutActions", CaptureCardItem::Kind::image, "o", {}},
        ButtonsCase{"screenshot", CaptureCardItem::Kind::image, "cepvd",
                    {"doc.on.doc", "pencil.tip.crop.circle", "pin", "folder", "trash"}},
        ButtonsCase{"everything", CaptureCardItem::Kind::image, "dvpertc",
                    {"doc.on.doc", "text.viewfinder", "translate", "pencil.tip.crop.circle", "pin", "folder",
                     "trash"}},
        ButtonsCase{"videoWithFile", CaptureCardItem::Kind::video, "vd", {"folder", "trash"}},
        // No preview player is built: an audio card offers no play button of its own.
        ButtonsCase{"audioWithFile", CaptureCardItem::Kind::audio, "v", {"folder"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureCardViewTest, ButtonsCarryTheirTooltipKeysThePinTurnsAndTheRowSitsCentredAtTheBottom)
{
    CaptureCardItem item;
    item.onCopy = [] {};
    item.onPin = [] {};
    make(std::move(item));
    hover(true);

    const auto buttons = view().buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->help(), QStringLiteral("card.action.copy"));
    EXPECT_EQ(buttons[1]->help(), QStringLiteral("card.action.pin"));
    EXPECT_EQ(buttons[1]->rotation(), 45);
    EXPECT_EQ(buttons[2]->help(), QStringLiteral("card.action.dismiss"));

    // Two buttons: 53 wide, centred in 196 (from 71.5), 9 above the bottom edge.
    EXPECT_EQ(buttons[0]->geometry(), QRect(72, 105, 24, 24));
    EXPECT_EQ(buttons[1]->geometry(), QRect(101, 105, 24, 24));
    // The close button: 22 wide, 6 from the top and the right edge.
    EXPECT_EQ(buttons[2]->geometry(), QRect(168, 6, 22, 22));
    EXPECT_EQ(buttons[2]->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CaptureCardViewTest, InARightToLeftLayoutTheRowStartsAtTheRightAndTheCloseButtonSitsTopLeft)
{
    CaptureCardItem item;
    item.onCopy = [] {};
    item.onPin = [] {};
    make(std::move(item));
    view().setLayoutDirection(Qt::RightToLeft);
    hover(true);
    const auto buttons = view().buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(buttons[0]->geometry(), QRect(101, 105, 24, 24));
    EXPECT_EQ(buttons[1]->geometry(), QRect(72, 105, 24, 24));
    EXPECT_EQ(buttons[2]->geometry(), QRect(6, 6, 22, 22));
}

TEST_F(CaptureCardViewTest, HoverIsReportedOnEnteringAndLeavingOnly)
{
    make(CaptureCardItem{});
    hover(true);
    hover(true);
    EXPECT_TRUE(view().isHovered());
    hover(false);
    EXPECT_EQ(reports.hovers, (std::vector<bool>{true, false}));
}

TEST_F(CaptureCardViewTest, TheCloseButtonDismisses)
{
    make(CaptureCardItem{});
    hover(true);
    auto* close = buttonFor(QStringLiteral("xmark"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_EQ(reports.dismissals, 1);
}

TEST_F(CaptureCardViewTest, AClickOnTheFaceOpensAPictureButNotAnAudioRecording)
{
    int opens = 0;
    CaptureCardItem image;
    image.image = picture({100, 100}, Qt::red);
    image.onOpen = [&opens] { ++opens; };
    make(image);
    press({60, 40});
    // Under the drag distance the press stays a click.
    moveTo({64, 43});
    release({64, 43});
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(reports.swipes.empty());
    EXPECT_EQ(drags, 0);

    CaptureCardItem audio = image;
    audio.kind = CaptureCardItem::Kind::audio;
    audio.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/a.m4a"));
    make(audio);
    press({60, 40});
    release({60, 40});
    EXPECT_EQ(opens, 1);
}

// MARK: swipes

struct SwipeCase {
    const char* name;
    CaptureCardCorner corner;
    // +1 when the corner's outward direction is to the right.
    double outward;
};

class CaptureCardSwipeTest : public CaptureCardViewTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(CaptureCardSwipeTest, FollowsTheOutwardRailAndTurnsIntoAFileDragWhenPulledBackTwelvePoints)
{
    const SwipeCase& c = GetParam();
    CaptureCardItem item;
    item.image = picture({300, 200}, Qt::blue);
    item.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    make(std::move(item), c.corner);
    const double o = c.outward;
    const QPointF start(98, 60);

    press(start);
    moveTo(start + QPointF(8 * o, 1)); // the first change: a swipe, its anchor taken here
    EXPECT_EQ(view().dragMode(), CaptureCardDragMode::dismiss);
    EXPECT_TRUE(escape->isWatching());
    moveTo(start + QPointF(38 * o, 2));
    moveTo(start + QPointF(3 * o, 2)); // inward of the anchor: no offset, no file drag yet
    EXPECT_EQ(drags, 0);
    moveTo(start + QPointF(-3 * o, 2)); // 11 back from the anchor
    EXPECT_EQ(drags, 0);
    moveTo(start + QPointF(-4 * o, 2)); // exactly 12 back
    EXPECT_EQ(reports.swipes, (std::vector<double>{0, 30 * o, 0, 0, 0}));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(view().dragMode(), CaptureCardDragMode::file);
    release(start + QPointF(-4 * o, 2));
    EXPECT_TRUE(reports.swipeEnds.empty()) << "a swipe that became a file drag reports no release";
    EXPECT_FALSE(escape->isWatching());
}

TEST_P(CaptureCardSwipeTest, ClassifiesTheFirstMovement)
{
    const SwipeCase& c = GetParam();
    // Nothing to drag: a file drag stays asked for and its mode stays visible.
    make(CaptureCardItem{}, c.corner);
    const double o = c.outward;
    struct Move {
        QPointF travel;
        CaptureCardDragMode mode;
    };
    for (const Move& move : {Move{{13 * o, 10}, CaptureCardDragMode::file},  // exactly 1.3 times: not enough
                             Move{{14 * o, 10}, CaptureCardDragMode::dismiss},
                             Move{{-14 * o, 10}, CaptureCardDragMode::file}, // toward the screen's middle
                             Move{{0, -20}, CaptureCardDragMode::file}}) {
        press({98, 60});
        moveTo(QPointF(98, 60) + move.travel);
        EXPECT_EQ(view().dragMode(), move.mode) << move.travel.x() << "," << move.travel.y();
        // A later movement in another direction keeps the mode.
        moveTo(QPointF(98, 60) + QPointF(-move.travel.x(), 0));
        EXPECT_EQ(view().dragMode(), move.mode);
        release(QPointF(98, 60));
        EXPECT_FALSE(view().dragMode().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Corners, CaptureCardSwipeTest,
                         ::testing::Values(SwipeCase{"bottomRight", CaptureCardCorner::bottomRight, 1},
                                           SwipeCase{"topRight", CaptureCardCorner::topRight, 1},
                                           SwipeCase{"bottomLeft", CaptureCardCorner::bottomLeft, -1},
                                           SwipeCase{"topLeft", CaptureCardCorner::topLeft, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureCardViewTest, AReleaseInMotionCarriesTheSmoothedVelocityAndOneAfterARestNone)
{
    make(CaptureCardItem{});
    for (const bool rests : {false, true}) {
        reports.swipeEnds.clear();
        press({20, 60});
        moveTo({30, 60});     // anchor at 30
        clock->advance(0.01);
        moveTo({50, 60});     // 2000 px/s: smoothed 800
        clock->advance(0.01);
        moveTo({70, 60});     // 2000 px/s again: 0.4 · 2000 + 0.6 · 800 = 1280
        clock->advance(rests ? 0.081 : 0.01);
        release({70, 60});
        ASSERT_EQ(reports.swipeEnds.size(), 1u);
        EXPECT_DOUBLE_EQ(reports.swipeEnds[0].first, 40);
        EXPECT_NEAR(reports.swipeEnds[0].second, rests ? 0 : 1280, 1e-6);
    }
}

TEST_F(CaptureCardViewTest, MovesWithinFourMillisecondsLeaveTheVelocityAlone)
{
    make(CaptureCardItem{});
    press({20, 60});
    moveTo({30, 60});
    clock->advance(0.003);
    moveTo({90, 60}); // too soon after the anchor's sample to count
    clock->advance(0.003);
    // The velocity is read before the release takes its own sample.
    release({90, 60});
    ASSERT_EQ(reports.swipeEnds.size(), 1u);
    EXPECT_DOUBLE_EQ(reports.swipeEnds[0].first, 60);
    EXPECT_DOUBLE_EQ(reports.swipeEnds[0].second, 0);
}

TEST_F(CaptureCardViewTest, EscapeGivesTheSwipeUpOnceAndTheNextDragStartsFresh)
{
    make(CaptureCardItem{});
    press({20, 60});
    moveTo({30, 60});
    moveTo({60, 60});
    ASSERT_TRUE(escape->pressEscape());
    EXPECT_FALSE(escape->pressEscape()) << "the watcher stops with the cancel";
    moveTo({90, 60});
    release({90, 60});
    EXPECT_EQ(reports.cancels, 1);
    EXPECT_EQ(reports.swipes, (std::vector<double>{0, 30}));
    EXPECT_TRUE(reports.swipeEnds.empty());

    press({20, 60});
    moveTo({30, 60});
    moveTo({50, 60});
    release({50, 60});
    EXPECT_EQ(reports.swipes, (std::vector<double>{0, 30, 0, 20}));
    ASSERT_EQ(reports.swipeEnds.size(), 1u);
    EXPECT_EQ(escape->starts, 2);
}

TEST_F(CaptureCardViewTest, ADragThatStartsOnAButtonSwipesWithoutClickingIt)
{
    int copies = 0;
    CaptureCardItem item;
    item.onCopy = [&copies] { ++copies; };
    make(std::move(item));
    hover(true);
    auto* copy = buttonFor(QStringLiteral("doc.on.doc"));
    ASSERT_NE(copy, nullptr);
    const QPointF centre = QRectF(copy->geometry()).center();
    press(centre, copy);
    moveTo(centre + QPointF(20, 0), copy);
    moveTo(centre + QPointF(40, 0), copy);
    release(centre + QPointF(40, 0), copy);
    EXPECT_EQ(copies, 0);
    EXPECT_FALSE(copy->isDown());
    EXPECT_EQ(reports.swipes, (std::vector<double>{0, 20}));
    EXPECT_EQ(reports.swipeEnds.size(), 1u);
}

TEST_F(CaptureCardViewTest, APressOnTheCornerOfAButtonsSquareIsNoClickOnTheButton)
{
    int copies = 0;
    int opens = 0;
    CaptureCardItem item;
    item.image = picture({10, 10}, Qt::green);
    item.onCopy = [&copies] { ++copies; };
    item.onOpen = [&opens] { ++opens; };
    make(std::move(item));
    hover(true);
    auto* copy = buttonFor(QStringLiteral("doc.on.doc"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(copies, 0);
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(copies, 1);
}

// MARK: file drags

struct FileDragCase {
    const char* name;
    bool withFile;
    Qt::DropAction drop;
};

class CaptureCardFileDragTest : public CaptureCardViewTest, public ::testing::WithParamInterface<FileDragCase> {};

TEST_P(CaptureCardFileDragTest, CarriesTheFileOrThePictureAndClosesTheCardOnlyWhenTheDropIsTaken)
{
    const FileDragCase& c = GetParam();
    CaptureCardItem item;
    item.image = picture({300, 200}, Qt::magenta);
    if (c.withFile) item.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    make(std::move(item));
    dropAction = c.drop;

    press({98, 60});
    moveTo({98, 90}); // down: a file drag
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(hiddenDuringDrag);
    EXPECT_EQ(offeredActions, Qt::DropActions(Qt::CopyAction));
    if (c.withFile)
        EXPECT_EQ(draggedURLs, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"))});
    else
        EXPECT_TRUE(draggedURLs.isEmpty() && draggedImage);
    EXPECT_FALSE(view().isBeingDragged()) << "the card shows again when the drag ends";
    EXPECT_EQ(reports.dismissals, c.drop == Qt::IgnoreAction ? 0 : 1);
    EXPECT_FALSE(view().dragMode().has_value());
    EXPECT_TRUE(reports.swipes.empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, CaptureCardFileDragTest,
                         ::testing::Values(FileDragCase{"fileTaken", true, Qt::CopyAction},
                                           FileDragCase{"fileRefused", true, Qt::IgnoreAction},
                                           FileDragCase{"pictureTaken", false, Qt::CopyAction}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureCardViewTest, AFileDragThatCannotBeginIsAskedForAgainOnTheNextMove)
{
    // An audio recording without a file has nothing to drag.
    CaptureCardItem item;
    item.kind = CaptureCardItem::Kind::audio;
    make(std::move(item));
    press({98, 60});
    moveTo({98, 90});
    moveTo({98, 100});
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(view().dragMode(), CaptureCardDragMode::file);
    release({98, 100});
    EXPECT_FALSE(view().dragMode().has_value());
}

// MARK: texts

TEST(CaptureCardDurationTextTest, ShowsMinutesBelowAnHourAndHoursFromAnHourOn)
{
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{59.9, "0:59"}, Case{61, "1:01"}, Case{3599.99, "59:59"},
                          Case{3600, "1:00:00"}, Case{3725, "1:02:05"}, Case{-4, "0:00"},
                          Case{std::nan(""), "0:00"}})
        EXPECT_EQ(CaptureCardView::durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(CaptureCardWaveformTest, BarsTakeTheLoudestSampleOfTheirShareAndNeverOutnumberTheRoom)
{
    // Room for (20 + 1) / 3 = 7 bars.
    std::vector<float> samples(14, 0.1f);
    samples[3] = 0.9f;
    const auto bars = CaptureCardView::waveformBars(samples, 20, 40);
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_NEAR(bars[1], 36, 1e-4);
    EXPECT_NEAR(bars[0], 4, 1e-4); // 0.1 · 40
    // Fewer samples than room: one bar each; silence still shows as a dot; out-of-range levels are held in.
    const auto few = CaptureCardView::waveformBars({0.f, 2.f, std::nanf("")}, 160, 40);
    EXPECT_EQ(few, (std::vector<double>{2, 40, 2}));
    EXPECT_TRUE(CaptureCardView::waveformBars({}, 160, 40).empty());
}

} // namespace tulvo
