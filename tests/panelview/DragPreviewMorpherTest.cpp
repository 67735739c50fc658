#include "panelview/DragPreviewMorpher.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {

namespace drag_morpher_testing {

// Records every image it is given, by size in points.
class RecordingSurface final : public DragPreviewSurface {
public:
    void setPreview(const QImage& image, const QSizeF& size) override
    {
        sizes.push_back(size);
        images.push_back(image);
    }
    std::vector<QSizeF> sizes;
    std::vector<QImage> images;
};

QImage solid(int width, int height, double ratio = 1.0)
{
    QImage image(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::red);
    return image;
}

class DragPreviewMorpherTest : public ::testing::Test {
protected:
    DragPreviewMorpherTest() { testing::widgetApplication(); }

    // Lets `seconds` pass and runs what came due.
    void wait(double seconds) { clock->advance(seconds); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<RecordingSurface> surface = std::make_shared<RecordingSurface>();
    std::unique_ptr<DragPreviewMorpher> morpher = std::make_unique<DragPreviewMorpher>(mainQueue);
};

TEST(DragPreviewMorpherSizeTest, TheLongerSideBecomes44PointsAtMost)
{
    const std::vector<std::pair<QSizeF, QSizeF>> cases = {
        {{300, 150}, {44, 22}}, {{40, 30}, {40, 30}}, {{30, 300}, {4.4, 44}},
        {{44, 44}, {44, 44}},   {{0, 0}, {0, 0}},
    };
    for (const auto& [size, expected] : cases) {
        const QSizeF small = DragPreviewMorpher::shrunkenSize(size);
        EXPECT_NEAR(small.width(), expected.width(), 1e-9) << size.width() << "x" << size.height();
        EXPECT_NEAR(small.height(), expected.height(), 1e-9) << size.width() << "x" << size.height();
    }
}

TEST_F(DragPreviewMorpherTest, TheSmallImageIsFadedAtTheOriginalsDensity)
{
    const QImage big = DragPreviewMorpher::shrunkenImage(solid(300, 150, 2.0));
    EXPECT_EQ(big.deviceIndependentSize(), QSizeF(44, 22));
    EXPECT_EQ(big.size(), QSize(88, 44));
    EXPECT_NEAR(big.pixelColor(40, 20).alphaF(), DragPreviewMorpher::kShrunkenOpacity, 0.01);

    const QImage small = DragPreviewMorpher::shrunkenImage(solid(40, 30));
    EXPECT_EQ(small.size(), QSize(40, 30)) << "a small image keeps its size";
    EXPECT_NEAR(small.pixelColor(20, 15).alphaF(), DragPreviewMorpher::kShrunkenOpacity, 0.01);
}

TEST_F(DragPreviewMorpherTest, AChangeNeedsTheHoverToStayForAFifthOfASecond)
{
    morpher->begin(surface, solid(300, 150));

    morpher->setHoveringCategory(true);
    wait(0.1);
    morpher->setHoveringCategory(false); // swept across a tab
    wait(0.3);
    EXPECT_TRUE(surface->sizes.empty());
    EXPECT_FALSE(morpher->isShrunken());

    morpher->setHoveringCategory(true);
    wait(0.3);
    EXPECT_TRUE(morpher->isShrunken());
    ASSERT_EQ(surface->sizes.size(), 1u);
    EXPECT_EQ(surface->sizes.back(), QSizeF(44, 22));

    morpher->setHoveringCategory(false);
    wait(0.1);
    morpher->setHoveringCategory(true); // back on a tab in time: no change
    wait(0.3);
    EXPECT_EQ(surface->sizes.size(), 1u);

    morpher->setHoveringCategory(false);
    wait(0.3);
    EXPECT_FALSE(morpher->isShrunken());
    ASSERT_EQ(surface->sizes.size(), 2u);
    EXPECT_EQ(surface->sizes.back(), QSizeF(300, 150));
    EXPECT_EQ(surface->images.back(), solid(300, 150)) << "the original comes back as it was";
}

TEST_F(DragPreviewMorpherTest, ARepeatedHoverRestartsTheWait)
{
    morpher->begin(surface, solid(300, 150));
    morpher->setHoveringCategory(true);
    wait(0.15);
    morpher->setHoveringCategory(true);
    wait(0.1);
    EXPECT_TRUE(surface->sizes.empty()) << "the second call starts the 0.2 s again";
    wait(0.1);
    EXPECT_EQ(surface->sizes.size(), 1u);

    morpher->begin(surface, solid(300, 150));
    morpher->setHoveringCategory(false);
    EXPECT_FALSE(morpher->hasPendingChange()) << "not hovering while full changes nothing";
}

TEST_F(DragPreviewMorpherTest, EndCancelsAPendingChangeAndANewDragStartsFull)
{
    morpher->begin(surface, solid(300, 150));
    morpher->setHoveringCategory(true);
    morpher->end();
    wait(0.3);
    EXPECT_TRUE(surface->sizes.empty());

    morpher->begin(surface, solid(300, 150));
    morpher->setHoveringCategory(true);
    wait(0.3);
    ASSERT_TRUE(morpher->isShrunken());
    morpher->end();
    EXPECT_FALSE(morpher->isShrunken());
    morpher->begin(surface, solid(100, 100));
    EXPECT_FALSE(morpher->isShrunken());
    EXPECT_FALSE(morpher->hasPendingChange());
}

TEST_F(DragPreviewMorpherTest, WithoutImageOrSurfaceNothingIsDrawn)
{
    morpher->begin(surface, std::nullopt);
    morpher->setHoveringCategory(true);
    wait(0.3);
    EXPECT_TRUE(surface->sizes.empty());
    EXPECT_FALSE(morpher->isShrunken());

    morpher->begin(surface, solid(300, 150));
    morpher->setHoveringCategory(true);
    surface.reset(); // the drag's window is gone
    wait(0.3);
    EXPECT_TRUE(morpher->isShrunken()) << "the state follows even when nothing can be drawn";

    // A morpher that goes while a change waits leaves nothing behind to run.
    morpher->setHoveringCategory(false);
    morpher.reset();
    wait(0.3);
}

} // namespace drag_morpher_testing

} // namespace tulvo
