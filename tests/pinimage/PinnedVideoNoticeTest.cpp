#include "pinimage/PinnedVideoView.h"

#include "fakes/FakePinnedImageZoomHUDPresenting.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"
#include "pinsession/PinnedImageSessionController.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_video_notice_testing {

// Inside the band, clear of its rounded corners and of the centred text.
const QPoint kInBand(PinnedVideoView::kNoticeMargin + 3,
                     120 - PinnedVideoView::kNoticeMargin - 2 * PinnedVideoView::kNoticePadding);

// A video pin whose movie cannot play: a blue 200 x 120 first frame.
class PinnedVideoNoticeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedVideoNoticeTest()
    {
        QImage poster(200, 120, QImage::Format_ARGB32_Premultiplied);
        poster.fill(Qt::blue);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 120);
        view = new PinnedVideoView(poster, nullptr, PinnedVideoView::Problem::unreadableFile, false, session,
                                   {texts}, {}, &window);
        view->setGeometry(0, 0, 200, 120);
    }

    QImage rendered()
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    }

    KeyLocalizer texts;
    std::shared_ptr<FakePinnedImageZoomHUDPresenting::Record> hud =
        std::make_shared<FakePinnedImageZoomHUDPresenting::Record>();
    PinnedImageSessionController session{QSizeF(200, 120), 1.0,
                                         std::make_unique<FakePinnedImageZoomHUDPresenting>(hud)};
    QWidget window;
    PinnedVideoView* view = nullptr;
};

TEST_F(PinnedVideoNoticeTest, TheReasonRunsAcrossTheBottomOfTheStillFrame)
{
    EXPECT_EQ(view->message(), QStringLiteral("sticker.videoUnreadable"));
    const QImage shown = rendered();
    // Above the band the frame shows as it is; inside it (its padded left end carries no text) the
    // frame is darkened.
    EXPECT_EQ(shown.pixelColor(100, 10), QColor(Qt::blue));
    const QColor band = shown.pixelColor(kInBand);
    EXPECT_LT(band.blue(), 120);
    EXPECT_EQ(band.alpha(), 255);
}

TEST_F(PinnedVideoNoticeTest, TheReasonFadesWithThePinAndHidesWhileOnlyTheOutlineShows)
{
    const int opaqueBlue = rendered().pixelColor(kInBand).blue();

    // At half opacity the frame covers half and the band 0.62 of the rest at half strength: about
    // 0.66 in all; a band drawn at full strength would make it 0.81.
    session.setOpacity(0.5);
    const QColor faded = rendered().pixelColor(kInBand);
    EXPECT_NEAR(faded.alphaF(), 0.655, 0.03);

    session.setOpacity(0.0001);
    session.setCommandRevealingTransparentSticker(true);
    const QImage revealed = rendered();
    // The frame and the band are gone; what is left is at most the thin outline at the edge.
    EXPECT_EQ(revealed.pixelColor(kInBand).alpha(), 0);
    EXPECT_EQ(revealed.pixelColor(100, 60).alpha(), 0);

    session.setCommandRevealingTransparentSticker(false);
    session.setOpacity(1);
    EXPECT_EQ(rendered().pixelColor(kInBand).blue(), opaqueBlue);
}

} // namespace tulvo::pinned_video_notice_testing
