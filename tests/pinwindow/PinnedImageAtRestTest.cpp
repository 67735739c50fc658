#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "core/UTI.h"
#include "fakes/ManualExecutor.h"
#include "fakes/PaintCounter.h"
#include "pinimage/PinnedImageInteractiveHostView.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_image_at_rest_test {

// The pixels of a picture in a buffer of the test's own, which tells when the last image using it has
// let it go.
QImage watchedPicture(QSize size, bool& freed)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    auto* bytes = new uchar[bytesPerLine * size.height()];
    struct Watch {
        uchar* bytes;
        bool* freed;
    };
    QImage image(
        bytes, size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* watch = static_cast<Watch*>(info);
            delete[] watch->bytes;
            *watch->freed = true;
            delete watch;
        },
        new Watch{bytes, &freed});
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, size.width() / 2, size.height() / 3), QColor(200, 30, 30));
    painter.fillRect(QRect(size.width() / 2, size.height() / 2, 40, 30), QColor(20, 20, 160));
    return image;
}

// A clipboard picture as a pin gets it: decoded, with the PNG bytes it was decoded from.
PinnedImagePayload copiedPicture(const QImage& image)
{
    PinnedImagePayload payload = testing::PinWindowRig::image(QSize(1, 1));
    payload.image = image;
    QBuffer buffer(&payload.data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    payload.pasteboardType = UTI::png;
    return payload;
}

class PinnedImageAtRestTest : public ::testing::Test {
protected:
    static constexpr QSize kSize{400, 300};

    std::unique_ptr<PinnedImageWindowController> pinShownAndPainted(const PinnedImagePayload& payload)
    {
        PinnedImageWindowDeps deps = rig.deps();
        deps.executor = &executor;
        auto pin = std::make_unique<PinnedImageWindowController>(
            payload, std::nullopt, QRectF(100, 100, 1, 1), PinnedImageWindowCallbacks{}, deps);
        // The pointer rests beside the pin.
        QCursor::setPos(1200, 780);
        pin->show(false);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pin->panel()));
        pin->panel().repaint();
        // Something else has the keyboard: a pin with it may be zoomed or edited by a key.
        elsewhere.setGeometry(900, 600, 50, 50);
        elsewhere.show();
        elsewhere.activateWindow();
        QApplication::processEvents();
        return pin;
    }

    static PinnedImageInteractiveHostView& viewOf(PinnedImageWindowController& pin)
    {
        return *pin.panel().content()->findChild<PinnedImageInteractiveHostView*>();
    }

    // Runs the background work and what it hands back, until nothing is left.
    void settle()
    {
        QApplication::processEvents();
        do
            rig.queue->runPending();
        while (executor.runNext());
        rig.queue->runPending();
    }

    void rest()
    {
        settle();
        rig.queue->clock().advance(PinnedImageInteractiveHostView::kRestSeconds);
        settle();
    }

    testing::PinWindowRig rig;
    ManualExecutor executor;
    QWidget elsewhere;
};

// A shown pin at rest keeps its picture once: the window's backing store shows it, and of the picture
// only its PNG bytes are left, well under a fifth of the decoded pixels.
TEST_F(PinnedImageAtRestTest, AShownPinAtRestHoldsItsPictureOnce)
{
    bool freed = false;
    qint64 decodedBytes = 0;
    qint64 encodedBytes = 0;
    auto pin = [&] {
        const PinnedImagePayload payload = copiedPicture(watchedPicture(kSize, freed));
        decodedBytes = payload.image.sizeInBytes();
        encodedBytes = payload.data.size();
        return pinShownAndPainted(payload);
    }();
    ASSERT_FALSE(freed) << "the pin shows the picture";

    rest();
    EXPECT_TRUE(freed) << "the decoded pixels are given back";
    EXPECT_TRUE(pin->panel().isVisible());
    const PinnedImagePicture& picture = viewOf(*pin).picture();
    EXPECT_EQ(picture.size(), kSize);
    const QSize window = pin->panel().size() * pin->panel().devicePixelRatio();
    const double backingStore = double(window.width()) * window.height() * 4;
    EXPECT_LE(backingStore + double(picture.decodedBytes() + encodedBytes), 1.2 * double(decodedBytes));
}

// Painted anew after it let the decoded copy go, the pin shows the same picture, and a copy writes the
// same bytes as before.
TEST_F(PinnedImageAtRestTest, APinAtRestPaintsAndCopiesItsPictureAsBefore)
{
    bool freed = false;
    const PinnedImagePayload payload = copiedPicture(watchedPicture(kSize, freed));
    const QImage expected = payload.image.copy();
    auto pin = pinShownAndPainted(payload);
    const QImage before = viewOf(*pin).grab().toImage();
    rest();
    ASSERT_FALSE(viewOf(*pin).picture().isDecoded());

    EXPECT_EQ(viewOf(*pin).grab().toImage(), before);
    for (const QPoint at :
         {QPoint(30, 30), QPoint(kSize.width() / 2 + 5, kSize.height() / 2 + 5), QPoint(300, 50)})
        EXPECT_EQ(before.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();

    pin->perform(PinnedImageContextMenu::Action::copy);
    EXPECT_EQ(rig.pasteboard.data(0, UTI::png), payload.data);
}

// The pointer over a pin, or the keyboard in it, keeps the picture decoded for what it may do next;
// a pointer that comes back to a pin at rest has it decoded again in the background.
TEST_F(PinnedImageAtRestTest, ThePointerOverAPinKeepsItsPicture)
{
    bool freed = false;
    auto pin = pinShownAndPainted(copiedPicture(watchedPicture(kSize, freed)));
    PinnedImageInteractiveHostView& view = viewOf(*pin);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(110, 110));
    QApplication::sendEvent(&view, &enter);
    rest();
    EXPECT_FALSE(freed) << "the pointer is over the pin";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    rest();
    EXPECT_TRUE(freed);

    QApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(view.picture().isDecoded()) << "nothing is decoded on the GUI thread";
    settle();
    EXPECT_TRUE(view.picture().isDecoded());
}

// A large picture is not decoded on the GUI thread: a paint that needs it leaves its place empty and
// has it decoded in the background, and the view paints it as soon as it is there.
TEST_F(PinnedImageAtRestTest, ALargePinAtRestIsDecodedInTheBackgroundAndPaintedThen)
{
    bool freed = false;
    // Wide and low, so that the pin shrunk to the screen leaves the pointer beside it.
    const QSize large(4000, int(PinnedImagePicture::kSynchronousDecodePixels / 4000) + 1);
    auto pin = pinShownAndPainted(copiedPicture(watchedPicture(large, freed)));
    rest();
    ASSERT_TRUE(freed);
    PinnedImageInteractiveHostView& view = viewOf(*pin);
    const QPoint inRed = view.rect().topLeft() + QPoint(view.width() / 4, view.height() / 4);

    const QImage painted = view.grab().toImage();
    EXPECT_FALSE(view.picture().isDecoded());
    EXPECT_NE(painted.pixelColor(inRed), QColor(200, 30, 30)) << "the place is left empty meanwhile";

    testing::PaintCounter counter;
    view.installEventFilter(&counter);
    settle();
    ASSERT_TRUE(view.picture().isDecoded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; })) << "the view paints the picture";
    view.removeEventFilter(&counter);
    EXPECT_EQ(view.grab().toImage().pixelColor(inRed), QColor(200, 30, 30));
}

// Bytes that do not give the pin's pixels back (here, another picture's) never cost it its picture.
TEST_F(PinnedImageAtRestTest, APinWhoseBytesDoNotGiveItsPictureBackKeepsIt)
{
    bool freed = false;
    PinnedImagePayload payload = copiedPicture(watchedPicture(kSize, freed));
    payload.data = copiedPicture(testing::PinWindowRig::image(kSize, Qt::green).image).data;
    auto pin = pinShownAndPainted(payload);
    payload = {};
    rest();
    EXPECT_FALSE(freed);
    EXPECT_EQ(viewOf(*pin).picture().image().pixelColor(30, 30), QColor(200, 30, 30));
}

} // namespace tulvo::pinned_image_at_rest_test
