#include "capture/WindowComposite.h"
#include "capture/CaptureComposition.h"

#include <QColorSpace>

#include <gtest/gtest.h>

namespace tulvo::testing::window_composite_test {

using Layer = CaptureComposition::Layer;

QImage filled(int width, int height, QColor colour,
              QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

Layer windowLayer(std::uint32_t id, int z, QRectF frame = QRectF(0, 0, 10, 10))
{
    return Layer{id, filled(4, 4, Qt::blue), frame, z};
}

Layer backdrop(QRectF frame = QRectF(0, 0, 100, 100))
{
    return Layer::backdrop(filled(2, 2, Qt::red), frame);
}

// The ids of the layers from back to front; 0 for a backdrop.
std::vector<std::uint32_t> order(const CaptureComposition& composition)
{
    std::vector<std::uint32_t> ids;
    for (const Layer& layer : composition.layers())
        ids.push_back(layer.id.value_or(0));
    return ids;
}

using Ids = std::vector<std::uint32_t>;

TEST(CaptureComposition, InsertRefusesASecondLayerOfTheSameWindow)
{
    CaptureComposition composition;
    EXPECT_TRUE(composition.isEmpty());
    EXPECT_TRUE(composition.insert(windowLayer(7, 1)));
    EXPECT_FALSE(composition.insert(windowLayer(7, 4, QRectF(50, 50, 5, 5))));
    EXPECT_EQ(order(composition), Ids{7});
    EXPECT_EQ(composition.layers().front().z, 1);
    EXPECT_TRUE(composition.contains(7u));
    EXPECT_FALSE(composition.contains(8u));
    EXPECT_FALSE(composition.contains(std::nullopt));
}

TEST(CaptureComposition, LayersStayOrderedFromBackToFrontWithBackdropsBehindEveryWindow)
{
    CaptureComposition composition(backdrop());
    EXPECT_TRUE(composition.insert(windowLayer(3, 3)));
    EXPECT_TRUE(composition.insert(windowLayer(1, 1)));
    EXPECT_TRUE(composition.insert(windowLayer(2, 2)));
    EXPECT_EQ(order(composition), (Ids{0, 3, 2, 1}));

    // A second backdrop is never a duplicate and keeps its place among backdrops.
    const Layer second = Layer::backdrop(filled(1, 1, Qt::green), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(composition.insert(second));
    EXPECT_EQ(order(composition), (Ids{0, 0, 3, 2, 1}));
    EXPECT_EQ(composition.layers()[1], second);

    // Equal z keeps insertion order.
    EXPECT_TRUE(composition.insert(windowLayer(9, 2)));
    EXPECT_EQ(order(composition), (Ids{0, 0, 3, 2, 9, 1}));
    std::vector<std::uint32_t> windows;
    for (const Layer& layer : composition.windowLayers())
        windows.push_back(*layer.id);
    EXPECT_EQ(windows, (Ids{3, 2, 9, 1}));
}

TEST(CaptureComposition, RemoveNeverTakesTheLastLayer)
{
    CaptureComposition composition(windowLayer(5, 0));
    EXPECT_FALSE(composition.remove(5));
    EXPECT_EQ(order(composition), Ids{5});

    EXPECT_TRUE(composition.insert(backdrop()));
    EXPECT_FALSE(composition.remove(6));
    EXPECT_TRUE(composition.remove(5));
    EXPECT_EQ(order(composition), Ids{0});
    EXPECT_FALSE(CaptureComposition().remove(5));
}

TEST(CaptureComposition, RemovableWindowsNeedTwoLayersOneOfThemAWindow)
{
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        bool removable;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"one window", {windowLayer(1, 0)}, false},
        {"backdrops only", {backdrop(), backdrop()}, false},
        {"backdrop and a window", {backdrop(), windowLayer(1, 0)}, true},
        {"two windows", {windowLayer(1, 0), windowLayer(2, 1)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureComposition composition;
        for (const Layer& layer : c.layers)
            composition.insert(layer);
        EXPECT_EQ(composition.hasRemovableWindows(), c.removable);
    }
}

TEST(CaptureComposition, LayersAreEqualOnlyForTheSameImageObject)
{
    const Layer layer = windowLayer(1, 0);
    Layer copy = layer;
    EXPECT_EQ(copy, layer);
    copy.image = filled(4, 4, Qt::blue);
    EXPECT_NE(copy, layer);
    EXPECT_NE(windowLayer(1, 0), windowLayer(1, 0));
    EXPECT_EQ(CaptureComposition(layer), CaptureComposition(layer));
}

TEST(WindowComposite, UnionCoversEveryFrameIncludingEmptyOnes)
{
    EXPECT_EQ(WindowComposite::unionOf(std::vector<QRectF>{}), std::nullopt);
    EXPECT_EQ(WindowComposite::unionOf(std::vector<QRectF>{QRectF(10, 20, 30, 40)}), QRectF(10, 20, 30, 40));
    // A frame of no size still marks a place.
    EXPECT_EQ(WindowComposite::unionOf(std::vector<QRectF>{QRectF(10, 20, 30, 40), QRectF(100, 0, 0, 0)}),
              QRectF(10, 0, 90, 60));

    CaptureComposition composition;
    EXPECT_EQ(composition.unionRect(), std::nullopt);
    composition.insert(windowLayer(1, 0, QRectF(-5, 5, 10, 10)));
    composition.insert(backdrop(QRectF(0, 0, 100, 50)));
    EXPECT_EQ(composition.unionRect(), QRectF(-5, 0, 105, 50));
    ASSERT_EQ(composition.renderLayers().size(), 2u);
    EXPECT_EQ(composition.renderLayers()[0].frame, QRectF(0, 0, 100, 50));
}

TEST(WindowComposite, RenderSizesTheCanvasFromTheRectangleAndScale)
{
    const std::vector<WindowComposite::Layer> one = {{filled(2, 2, Qt::red), QRectF(0, 0, 2, 2)}};
    struct Case {
        QRectF rect;
        double scale;
        QSize size;
    };
    const Case cases[] = {
        {QRectF(0, 0, 40, 30), 1, QSize(40, 30)},
        // A scale below 1 counts as 1.
        {QRectF(0, 0, 40, 30), 0.5, QSize(40, 30)},
        {QRectF(0, 0, 40, 30), 2, QSize(80, 60)},
        {QRectF(0, 0, 100.5, 10.4), 1, QSize(101, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const auto image = WindowComposite::render(one, c.rect, c.scale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
    }
    EXPECT_EQ(WindowComposite::render({}, QRectF(0, 0, 10, 10), 1), std::nullopt);
    EXPECT_EQ(WindowComposite::render(one, QRectF(0, 0, 10, 0.4), 1), std::nullopt);
    EXPECT_EQ(WindowComposite::render(one, QRectF(0, 0, -10, 10), 1), std::nullopt);
}

TEST(WindowComposite, RenderDrawsLaterLayersOverEarlierOnesAtTheirOriginsAndOwnSize)
{
    CaptureComposition composition(Layer::backdrop(filled(40, 40, Qt::red), QRectF(0, 0, 40, 40)));
    // The frame is smaller than the image: the whole 20 x 20 image is drawn from the frame's origin.
    composition.insert(Layer{1, filled(20, 20, Qt::blue), QRectF(10, 10, 5, 5), 0});
    composition.insert(Layer{2, filled(10, 10, Qt::green), QRectF(60, 10, 10, 10), 1});
    const QRectF rect = *composition.unionRect();
    ASSERT_EQ(rect, QRectF(0, 0, 70, 40));

    const auto image = WindowComposite::render(composition.renderLayers(), rect, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image->pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(image->pixelColor(29, 29), QColor(Qt::blue));
    EXPECT_EQ(image->pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(image->pixelColor(65, 15), QColor(Qt::green));
    // Nothing covers the gap: it stays transparent.
    EXPECT_EQ(image->pixelColor(50, 5).alpha(), 0);

    // At scale 2 the places double, the images keep their pixel size.
    const auto doubled = WindowComposite::render(composition.renderLayers(), rect, 2);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->size(), QSize(140, 80));
    EXPECT_EQ(doubled->pixelColor(19, 19), QColor(Qt::red));
    EXPECT_EQ(doubled->pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(doubled->pixelColor(39, 39), QColor(Qt::blue));
    EXPECT_EQ(doubled->pixelColor(40, 40).alpha(), 0);
}

TEST(WindowComposite, RenderRoundsPlacesHalfAwayFromZero)
{
    const std::vector<WindowComposite::Layer> layers = {{filled(2, 2, Qt::blue), QRectF(10.5, 0, 2, 2)}};
    const auto image = WindowComposite::render(layers, QRectF(0, 0, 20, 2), 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(10, 0).alpha(), 0);
    EXPECT_EQ(image->pixelColor(11, 0), QColor(Qt::blue));
    EXPECT_EQ(image->pixelColor(12, 0), QColor(Qt::blue));
    EXPECT_EQ(image->pixelColor(13, 0).alpha(), 0);
}

TEST(WindowComposite, CanvasTakesTheFirstLayersRgbColourSpaceElseDisplayP3)
{
    QImage srgb = filled(2, 2, Qt::red);
    srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    QImage grey = filled(2, 2, Qt::gray, QImage::Format_Grayscale8);
    QImage indexed = filled(2, 2, Qt::red).convertToFormat(QImage::Format_Indexed8);
    indexed.setColorSpace(QColorSpace(QColorSpace::SRgb));
    struct Case {
        const char* name;
        QImage first;
        QColorSpace expected;
    };
    const Case cases[] = {
        {"sRGB", srgb, QColorSpace(QColorSpace::SRgb)},
        {"grey", grey, QColorSpace(QColorSpace::DisplayP3)},
        {"indexed", indexed, QColorSpace(QColorSpace::DisplayP3)},
        {"none", filled(2, 2, Qt::red), QColorSpace(QColorSpace::DisplayP3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = WindowComposite::render(
            {{c.first, QRectF(0, 0, 2, 2)}, {srgb, QRectF(2, 0, 2, 2)}}, QRectF(0, 0, 4, 2), 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->colorSpace(), c.expected);
    }
    // An sRGB layer on a Display P3 canvas is converted: pure sRGB red is not pure P3 red.
    const auto mixed = WindowComposite::render({{grey, QRectF(0, 0, 2, 2)}, {srgb, QRectF(2, 0, 2, 2)}},
                                               QRectF(0, 0, 4, 2), 1);
    ASSERT_TRUE(mixed);
    EXPECT_NE(mixed->pixelColor(2, 0), QColor(Qt::red));
    EXPECT_GT(mixed->pixelColor(2, 0).red(), mixed->pixelColor(2, 0).green());
}

} // namespace tulvo::testing::window_composite_test
