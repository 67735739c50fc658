#include "annotation/ElementLayerCache.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace tulvo::annotation {
namespace element_layer_cache_test {

ElementLayerState stateOf(const QUuid& id)
{
    return ElementLayerState{AnnotationElement{id, AnnotationKind::rectangle(),
                                               Geometry::rect(Rect(10, 10, 50, 40)), AnnotationStyle{}},
                             Size{200, 100},
                             false,
                             false,
                             false,
                             QTransform(),
                             QPainter::Antialiasing,
                             QSize(200, 100),
                             1};
}

ElementLayer picture(QRgb color)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return ElementLayer{image, QRect(0, 0, 4, 4), std::nullopt, {}};
}

TEST(ElementLayerCacheTest, APictureIsFoundOnlyForTheStateItWasMadeFor)
{
    struct Case {
        const char* what;
        std::function<void(ElementLayerState&)> change;
    };
    const Case cases[] = {
        {"the element moved", [](auto& s) { s.element.geometry = Geometry::rect(Rect(11, 10, 50, 40)); }},
        {"its style changed", [](auto& s) { s.element.style.shadow = true; }},
        {"a hair's breadth of zoom", [](auto& s) { s.transform = QTransform::fromScale(1 + 1e-12, 1); }},
        {"moved by the painter", [](auto& s) { s.transform = QTransform::fromTranslate(0.5, 0); }},
        {"other hints", [](auto& s) { s.hints = {}; }},
        {"another device", [](auto& s) { s.deviceSize = QSize(300, 100); }},
        {"another pixel ratio", [](auto& s) { s.devicePixelRatio = 2; }},
        {"its text hidden", [](auto& s) { s.hidesGlyphs = true; }},
    };
    const QUuid id = QUuid::createUuid();
    ElementLayerCache cache;
    cache.store(stateOf(id), picture(qRgb(1, 2, 3)));
    const ElementLayer* found = cache.find(stateOf(id));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->image.pixel(0, 0), qRgb(1, 2, 3));
    for (const Case& c : cases) {
        ElementLayerState other = stateOf(id);
        c.change(other);
        EXPECT_EQ(cache.find(other), nullptr) << c.what;
    }
}

TEST(ElementLayerCacheTest, OnePictureIsKeptPerElementAndTheCacheEmptiesWhenFull)
{
    const QUuid id = QUuid::createUuid();
    ElementLayerCache cache;
    cache.store(stateOf(id), picture(qRgb(1, 2, 3)));
    ElementLayerState moved = stateOf(id);
    moved.element.geometry = Geometry::rect(Rect(90, 10, 50, 40));
    cache.store(moved, picture(qRgb(4, 5, 6)));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.find(stateOf(id)), nullptr);
    ASSERT_NE(cache.find(moved), nullptr);
    EXPECT_EQ(cache.find(moved)->image.pixel(0, 0), qRgb(4, 5, 6));

    for (std::size_t i = 1; i < ElementLayerCache::kCapacity; ++i)
        cache.store(stateOf(QUuid::createUuid()), picture(qRgb(0, 0, 0)));
    EXPECT_EQ(cache.count(), ElementLayerCache::kCapacity);
    // Replacing a kept element's picture never empties the cache.
    cache.store(stateOf(id), picture(qRgb(7, 8, 9)));
    EXPECT_EQ(cache.count(), ElementLayerCache::kCapacity);
    const QUuid newcomer = QUuid::createUuid();
    cache.store(stateOf(newcomer), picture(qRgb(0, 0, 0)));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_NE(cache.find(stateOf(newcomer)), nullptr);
}

TEST(ElementLayerCacheTest, WatermarkTilesAreKeptUntilTheirStateChanges)
{
    const QUuid id = QUuid::createUuid();
    ElementLayerCache cache;
    std::vector<QImage>& tiles = cache.watermark(stateOf(id)).tiles;
    tiles.assign(4, QImage());
    tiles[2] = picture(qRgb(1, 2, 3)).image;
    cache.watermark(stateOf(id)).whole = picture(qRgb(4, 5, 6)).image;
    ASSERT_EQ(cache.watermark(stateOf(id)).tiles.size(), 4u);
    EXPECT_EQ(cache.watermark(stateOf(id)).tiles[2].pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(cache.watermark(stateOf(id)).whole.pixel(0, 0), qRgb(4, 5, 6));

    ElementLayerState turned = stateOf(id);
    turned.element.style.watermarkAngle = 30;
    EXPECT_TRUE(cache.watermark(turned).tiles.empty());
    EXPECT_TRUE(cache.watermark(turned).whole.isNull());
    EXPECT_TRUE(cache.watermark(stateOf(id)).tiles.empty());
}

TEST(ElementLayerCacheTest, OutlinePicturesAreKeptUntilTheirStateChanges)
{
    const QUuid id = QUuid::createUuid();
    ElementLayerCache cache;
    OutlinePictures& kept = cache.outlines(stateOf(id));
    kept.outlines.push_back(OutlinePicture{picture(qRgb(1, 2, 3)).image, QRect(0, 0, 4, 4), 0.5});
    kept.complete = true;
    ASSERT_TRUE(cache.outlines(stateOf(id)).complete);
    EXPECT_EQ(cache.outlines(stateOf(id)).outlines.size(), 1u);
    // A region's shadow is kept apart from its outlines, and asking for it leaves them alone.
    EXPECT_FALSE(cache.shadows(stateOf(id)).complete);
    EXPECT_TRUE(cache.outlines(stateOf(id)).complete);

    ElementLayerState zoomed = stateOf(id);
    zoomed.transform = QTransform::fromScale(2, 2);
    EXPECT_FALSE(cache.outlines(zoomed).complete);
    EXPECT_TRUE(cache.outlines(zoomed).outlines.empty());
    // Texts and watermarks are kept apart, though they share the element's id.
    EXPECT_TRUE(cache.watermark(zoomed).tiles.empty());
}

} // namespace element_layer_cache_test
} // namespace tulvo::annotation
