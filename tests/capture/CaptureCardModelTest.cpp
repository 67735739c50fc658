#include "capture/CaptureCardDrag.h"
#include "capture/CaptureCardGeometry.h"
#include "capture/CaptureCardItem.h"

#include <gtest/gtest.h>

namespace tulvo::capture_card_model_testing {

using Corner = CaptureCardCorner;

// The work area of a 1440 x 900 screen under a 25-pixel top panel.
const QRectF kWorkArea(0, 25, 1440, 875);

TEST(CaptureCardCornerTest, EachCornerSlidesInAndOutTowardItsNearerSideEdge)
{
    struct Case {
        Corner corner;
        double slideIn;
        double outward;
        QString key;
    };
    for (const Case& c : {Case{Corner::bottomRight, 24, 1, QStringLiteral("card.corner.bottomRight")},
                          Case{Corner::bottomLeft, -24, -1, QStringLiteral("card.corner.bottomLeft")},
                          Case{Corner::topRight, 24, 1, QStringLiteral("card.corner.topRight")},
                          Case{Corner::topLeft, -24, -1, QStringLiteral("card.corner.topLeft")}}) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(slideInDX(c.corner), c.slideIn);
        EXPECT_EQ(outwardX(c.corner), c.outward);
        EXPECT_EQ(titleKey(c.corner), c.key);
    }
    // Only the exact stored names name a corner.
    EXPECT_EQ(fromRaw<Corner>(u"BottomRight"), std::nullopt);
    EXPECT_EQ(fromRaw<Corner>(u"topLeft"), Corner::topLeft);
}

TEST(CaptureCardCornerTest, ACardSitsInsetFromBothEdgesOfItsCornerWithYGrowingDown)
{
    struct Case {
        Corner corner;
        QPointF origin;
    };
    // The bottom corners put the card's top edge a card height and the inset above the bottom edge (900).
    for (const Case& c : {Case{Corner::bottomRight, {1224, 742}}, Case{Corner::bottomLeft, {20, 742}},
                          Case{Corner::topRight, {1224, 45}}, Case{Corner::topLeft, {20, 45}}}) {
        SCOPED_TRACE(rawName(c.corner).toStdString());
        EXPECT_EQ(origin(c.corner, CaptureCardMetrics::size, kWorkArea, 20), c.origin);
    }
}

TEST(CaptureCardMetricsTest, TheActionRowFitsSixButtonsAndNoMore)
{
    EXPECT_EQ(CaptureCardMetrics::actionRowWidth(-1), 0);
    EXPECT_EQ(CaptureCardMetrics::actionRowWidth(0), 0);
    EXPECT_EQ(CaptureCardMetrics::actionRowWidth(1), 24);
    EXPECT_EQ(CaptureCardMetrics::actionRowWidth(6), 169);
    EXPECT_LE(CaptureCardMetrics::actionRowWidth(CaptureCardMetrics::maximumActionCount),
              CaptureCardMetrics::width);
    EXPECT_GT(CaptureCardMetrics::actionRowWidth(CaptureCardMetrics::maximumActionCount + 1),
              CaptureCardMetrics::width);
    EXPECT_EQ(CaptureCardMetrics::grabAreaHeight, 105);
    EXPECT_EQ(CaptureCardMetrics::size, QSizeF(196, 138));
}

TEST(CaptureCardStackFrameTest, TakesTheFirstRectangleThatIsThere)
{
    const QRectF stack(0, 0, 10, 10), survivor(10, 0, 10, 10), fallback(20, 0, 10, 10);
    EXPECT_EQ(captureStackFrame(stack, survivor, fallback), stack);
    EXPECT_EQ(captureStackFrame(std::nullopt, survivor, fallback), survivor);
    EXPECT_EQ(captureStackFrame(std::nullopt, std::nullopt, fallback), fallback);
    EXPECT_EQ(captureStackFrame(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

TEST(CaptureCardDragTest, OnlyAClearlyHorizontalOutwardDragIsASwipe)
{
    struct Case {
        QPointF translation;
        Corner corner;
        CaptureCardDragMode mode;
    };
    using enum CaptureCardDragMode;
    for (const Case& c : {
             // Exactly 1.3 times as wide as high is not enough.
             Case{{13, 10}, Corner::bottomRight, file},
             Case{{14, 10}, Corner::bottomRight, dismiss},
             Case{{14, 10}, Corner::bottomLeft, file},
             Case{{-14, 10}, Corner::bottomLeft, dismiss},
             Case{{-14, -10}, Corner::topLeft, dismiss},
             Case{{14, -10}, Corner::topRight, dismiss},
             Case{{-14, 0}, Corner::topRight, file},
             Case{{0, 0}, Corner::bottomRight, file},
             Case{{2, 40}, Corner::bottomRight, file},
         }) {
        SCOPED_TRACE(::testing::Message() << c.translation.x() << "," << c.translation.y() << " "
                                          << rawName(c.corner).toStdString());
        EXPECT_EQ(CaptureCardDrag::mode(c.translation, c.corner), c.mode);
    }
}

TEST(CaptureCardDragTest, ASwipeMovesOnlyOutwardAndTurnsIntoAFileDragTwelvePixelsInward)
{
    EXPECT_EQ(CaptureCardDrag::railOffset(-30, Corner::bottomRight), 0);
    EXPECT_EQ(CaptureCardDrag::railOffset(30, Corner::bottomRight), 30);
    EXPECT_EQ(CaptureCardDrag::railOffset(-30, Corner::bottomLeft), -30);
    EXPECT_EQ(CaptureCardDrag::railOffset(30, Corner::topLeft), 0);

    EXPECT_TRUE(CaptureCardDrag::revertsToFileDrag(-12, Corner::topRight));
    EXPECT_FALSE(CaptureCardDrag::revertsToFileDrag(-11.9, Corner::topRight));
    EXPECT_TRUE(CaptureCardDrag::revertsToFileDrag(12, Corner::topLeft));
    EXPECT_FALSE(CaptureCardDrag::revertsToFileDrag(-12, Corner::topLeft));
}

TEST(CaptureCardDragTest, TheCardFadesToAFloorAndAStaleReleaseCountsAsStill)
{
    EXPECT_DOUBLE_EQ(CaptureCardDrag::opacity(0), 1);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::opacity(44), 0.675);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::opacity(-88), 0.35);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::opacity(-200), 0.35);

    EXPECT_EQ(CaptureCardDrag::releaseVelocity(800, 0.08), 800);
    EXPECT_EQ(CaptureCardDrag::releaseVelocity(800, 0.081), 0);
}

TEST(CaptureCardDragTest, AReleasedSwipeCommitsWhenFarEnoughOrAFastOutwardFlingOfEighteenPixels)
{
    struct Case {
        double offset;
        double velocity;
        Corner corner;
        bool commits;
    };
    for (const Case& c : {
             Case{88, 0, Corner::bottomRight, true},
             Case{-88, 0, Corner::bottomLeft, true},
             Case{88, 0, Corner::topLeft, true},
             Case{87.9, 999, Corner::bottomRight, false},
             Case{18, 1000, Corner::bottomRight, true},
             Case{17.9, 5000, Corner::bottomRight, false},
             Case{60, 500, Corner::topRight, false},
             Case{60, 1200, Corner::topRight, true},
             // The fling points the wrong way.
             Case{-40, 1500, Corner::bottomLeft, false},
             Case{-40, -1500, Corner::bottomLeft, true},
         }) {
        SCOPED_TRACE(::testing::Message()
                     << c.offset << " at " << c.velocity << " " << rawName(c.corner).toStdString());
        EXPECT_EQ(CaptureCardDrag::commits(c.offset, c.velocity, c.corner), c.commits);
    }
}

TEST(CaptureCardDragTest, FasterFlingsFlyOutQuickerDownToAFloor)
{
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(-500), 0.22);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(1000), 0.22);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(2500), 0.155);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(-2500), 0.155);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(4000), 0.09);
    EXPECT_DOUBLE_EQ(CaptureCardDrag::escapeDuration(10000), 0.09);
}

TEST(CaptureCardItemTest, AddingTheTextActionsKeepsTheCaptureAndItsOtherActions)
{
    std::vector<QString> ran;
    const auto action = [&ran](const char* name) {
        return [&ran, name] { ran.push_back(QString::fromLatin1(name)); };
    };
    CaptureCardItem item;
    item.kind = CaptureCardItem::Kind::image;
    item.image = QImage(4, 3, QImage::Format_ARGB32);
    item.fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png"));
    item.title = QStringLiteral("shot.png");
    item.waveform = {0.5f};
    item.duration = 3;
    item.onCopy = action("copy");
    item.onEdit = action("edit");
    item.onPin = action("pin");
    item.onReveal = action("reveal");
    item.onDelete = action("delete");
    item.onOpen = action("open");

    const CaptureCardItem withText = item.addingCopyText(action("copyText"), nullptr);
    EXPECT_EQ(withText.kind, item.kind);
    EXPECT_EQ(withText.image.size(), QSize(4, 3));
    EXPECT_EQ(withText.fileURL, item.fileURL);
    EXPECT_EQ(withText.title, item.title);
    EXPECT_TRUE(withText.waveform.empty());
    EXPECT_EQ(withText.duration, 0);
    // No translation offered: no translate button.
    EXPECT_FALSE(withText.onTranslate);
    for (const auto& run : {withText.onCopy, withText.onEdit, withText.onPin, withText.onReveal,
                            withText.onDelete, withText.onOpen, withText.onCopyText})
        run();
    EXPECT_EQ(ran, (std::vector<QString>{"copy", "edit", "pin", "reveal", "delete", "open", "copyText"}));
}

} // namespace tulvo::capture_card_model_testing
