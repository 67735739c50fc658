#include "capture/CaptureDragSupport.h"
#include "captureview/CaptureFileDragCoordinator.h"

#include "fakes/WidgetTestApplication.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tulvo::testing {

namespace capture_file_drag_test {

QMouseEvent pointerEvent(QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, at, at, button, held, Qt::NoModifier);
}

// What the drag carried when it ran.
struct SeenDrag {
    QList<QUrl> urls;
    bool hasImage = false;
    QSize pixmapSize;
    QPoint hotSpot;
    Qt::DropActions actions;
    bool draggingInside = false;
};

} // namespace capture_file_drag_test

class CaptureFileDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        card.resize(196, 138);
        card.show();
        coordinator->setView(&card);
        coordinator->onSessionBegan = [this] { events.push_back("began"); };
        coordinator->onSessionEnded = [this](bool accepted) {
            events.push_back(accepted ? "ended accepted" : "ended refused");
        };
    }

    bool beginAt(QPointF at, const QList<QUrl>& urls, const QImage& image, bool carryWholeView = true)
    {
        return coordinator->begin(
            urls, image, carryWholeView,
            capture_file_drag_test::pointerEvent(QEvent::MouseMove, at, Qt::LeftButton));
    }

    // Made before the widgets below.
    QApplication* application = widgetApplication();
    QWidget card;
    Qt::DropAction dropAction = Qt::CopyAction;
    std::optional<capture_file_drag_test::SeenDrag> seen;
    std::vector<std::string> events;
    std::unique_ptr<CaptureFileDragCoordinator> coordinator =
        std::make_unique<CaptureFileDragCoordinator>([this](QDrag& drag, Qt::DropActions actions) {
            events.push_back("drag");
            seen = capture_file_drag_test::SeenDrag{drag.mimeData()->urls(),
                                                    drag.mimeData()->hasImage(),
                                                    drag.pixmap().size(),
                                                    drag.hotSpot(),
                                                    actions,
                                                    coordinator->isDragging()};
            return dropAction;
        });
    const QUrl file =
        QUrl::fromLocalFile(u"/home/me/Pictures/Tulvo/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs);
};

TEST_F(CaptureFileDragTest, AFileDragCarriesTheWholeCardWhereItIsAndOffersOnlyACopy)
{
    QImage picture(196, 138, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(beginAt({40, 30}, {file}, picture));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "drag", "ended accepted"}));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->urls, QList<QUrl>{file});
    EXPECT_FALSE(seen->hasImage);
    EXPECT_EQ(seen->pixmapSize, QSize(196, 138));
    EXPECT_EQ(seen->hotSpot, QPoint(40, 30));
    EXPECT_EQ(seen->actions, Qt::DropActions(Qt::CopyAction));
    EXPECT_TRUE(seen->draggingInside);
    EXPECT_FALSE(coordinator->isDragging());
}

TEST_F(CaptureFileDragTest, ARefusedDropReportsFalse)
{
    dropAction = Qt::IgnoreAction;
    ASSERT_TRUE(beginAt({10, 10}, {file}, QImage()));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "drag", "ended refused"}));
    EXPECT_FALSE(coordinator->isDragging());
}

TEST_F(CaptureFileDragTest, WithoutCarryingTheCardTheDragIsASquareCentredOnThePointer)
{
    ASSERT_TRUE(beginAt({100, 70}, {file}, QImage(), /*carryWholeView=*/false));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->pixmapSize, QSize(96, 96));
    EXPECT_EQ(seen->hotSpot, QPoint(48, 48));
}

TEST_F(CaptureFileDragTest, WithoutAFileThePictureItselfIsDragged)
{
    QImage picture(196, 138, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    ASSERT_TRUE(beginAt({5, 5}, {}, picture));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->urls.isEmpty());
    EXPECT_TRUE(seen->hasImage);
    EXPECT_EQ(seen->pixmapSize, QSize(196, 138));
}

TEST_F(CaptureFileDragTest, RefusedBeginningsChangeNothingAndCallNothing)
{
    using capture_file_drag_test::pointerEvent;
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);

    // Nothing to drag.
    EXPECT_FALSE(beginAt({5, 5}, {}, QImage()));
    // A click, and a move with no button held, are no pointer drags.
    EXPECT_FALSE(coordinator->begin({file}, picture, true,
                                    pointerEvent(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton)));
    EXPECT_FALSE(
        coordinator->begin({file}, picture, true, pointerEvent(QEvent::MouseMove, {5, 5}, Qt::NoButton)));
    EXPECT_FALSE(
        coordinator->begin({file}, picture, true, pointerEvent(QEvent::MouseMove, {5, 5}, Qt::RightButton)));
    // A card that is not on screen, or none at all.
    card.hide();
    EXPECT_FALSE(beginAt({5, 5}, {file}, picture));
    coordinator->setView(nullptr);
    EXPECT_FALSE(beginAt({5, 5}, {file}, picture));

    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(coordinator->isDragging());
}

TEST_F(CaptureFileDragTest, ASecondDragWhileOneRunsIsRefused)
{
    std::optional<bool> second;
    coordinator = std::make_unique<CaptureFileDragCoordinator>([&](QDrag&, Qt::DropActions) {
        events.push_back("drag");
        second = beginAt({5, 5}, {file}, QImage());
        return Qt::CopyAction;
    });
    coordinator->setView(&card);
    coordinator->onSessionBegan = [this] { events.push_back("began"); };
    ASSERT_TRUE(beginAt({5, 5}, {file}, QImage()));
    EXPECT_EQ(second, false);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "drag"}));

    // The card's gesture ending clears the flag even before the drag itself ends.
    bool draggingAfterEnd = true;
    coordinator = std::make_unique<CaptureFileDragCoordinator>([&](QDrag&, Qt::DropActions) {
        coordinator->end();
        draggingAfterEnd = coordinator->isDragging();
        return Qt::CopyAction;
    });
    coordinator->setView(&card);
    ASSERT_TRUE(beginAt({5, 5}, {file}, QImage()));
    EXPECT_FALSE(draggingAfterEnd);
}

TEST_F(CaptureFileDragTest, ACoordinatorClosedDuringTheDragReportsNothing)
{
    bool ended = false;
    coordinator = std::make_unique<CaptureFileDragCoordinator>([&](QDrag&, Qt::DropActions) {
        coordinator.reset();
        return Qt::CopyAction;
    });
    coordinator->setView(&card);
    coordinator->onSessionEnded = [&](bool) { ended = true; };
    CaptureFileDragCoordinator* running = coordinator.get();
    EXPECT_TRUE(
        running->begin({file}, QImage(), true,
                       capture_file_drag_test::pointerEvent(QEvent::MouseMove, {5, 5}, Qt::LeftButton)));
    EXPECT_FALSE(ended);
}

TEST_F(CaptureFileDragTest, SeveralFilesSitEachSixPointsRightAndBelowTheOneBefore)
{
    const QRectF frame(0, 0, 196, 138);
    const QList<QUrl> urls{QUrl::fromLocalFile(u"/tmp/a.png"_qs), QUrl::fromLocalFile(u"/tmp/b.png"_qs),
                           QUrl::fromLocalFile(u"/tmp/c.png"_qs)};
    const std::vector<CaptureDragSupport::DraggingItem> items =
        CaptureDragSupport::draggingItems(urls, QImage(), frame);
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].url, urls[qsizetype(i)]);
        EXPECT_EQ(items[i].frame, frame.translated(6.0 * double(i), 6.0 * double(i)));
        // Without a picture each shows a document icon.
        EXPECT_FALSE(items[i].contents.isNull());
    }
    const CaptureDragSupport::DragPicture picture = CaptureDragSupport::composedPicture(items);
    EXPECT_EQ(picture.image.size(), QSize(196 + 12, 138 + 12));
    EXPECT_EQ(picture.topLeft, QPointF(0, 0));

    EXPECT_TRUE(CaptureDragSupport::draggingItems({}, QImage(), frame).empty());
}

TEST_F(CaptureFileDragTest, TheCardDragImageFillsTheCardWithTheThumbnailsMiddle)
{
    // 400 x 100 into 196 x 138: scaled by 1.38 to 552 x 138 at x = -178, so columns 129 to 271 of
    // the thumbnail show.
    QImage thumbnail(400, 100, QImage::Format_ARGB32);
    thumbnail.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            if (x < 120 || x >= 280) thumbnail.setPixelColor(x, y, Qt::red);

    const QImage image = CaptureDragSupport::cardDragImage(thumbnail, QSize(196, 138), 14);
    ASSERT_EQ(image.size(), QSize(196, 138));
    for (const QPoint at : {QPoint(2, 69), QPoint(98, 69), QPoint(193, 69), QPoint(98, 1), QPoint(98, 136)})
        EXPECT_EQ(image.pixelColor(at), QColor(Qt::green)) << at.x() << ',' << at.y();
    // The rounded corners are cut away.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(195, 137).alpha(), 0);

    const QImage empty = CaptureDragSupport::cardDragImage(QImage(), QSize(196, 138), 14);
    EXPECT_EQ(empty.size(), QSize(196, 138));
    EXPECT_EQ(empty.pixelColor(98, 69).alpha(), 0);
}

} // namespace tulvo::testing
