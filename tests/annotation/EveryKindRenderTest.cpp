// One document with an element of every kind, rendered over a light and a dark image: every element
// must show, the censoring regions must hide what lies under them, and the pictures are written out
// (also to $TULVO_RENDER_DIR when set) for a person to look at.

#include "annotation/AnnotationDocument.h"
#include "annotation/DocumentRenderer.h"
#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tulvo::annotation {
namespace every_kind_render_test {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Summed channel difference above which a pixel counts as changed, over rounding in compositing.
constexpr int kNoticeable = 12;

struct Palette {
    const char* name;
    QColor ground;
    QColor tile;
    QColor ink;
};

const Palette kLight{"light", QColor(246, 245, 240), QColor(226, 232, 246), QColor(40, 60, 90)};
const Palette kDark{"dark", QColor(28, 30, 36), QColor(48, 54, 68), QColor(210, 220, 235)};

// A screenshot-like base: a checked ground with rows of "text" bars, so censoring regions have
// detail to hide.
QImage baseImage(const Palette& palette)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.ground);
    QPainter painter(&image);
    for (int y = 0; y < kHeight; y += 20)
        for (int x = (y / 20) % 2 * 20; x < kWidth; x += 40)
            painter.fillRect(x, y, 20, 20, palette.tile);
    for (int row = 0; row < kHeight / 24; ++row)
        for (int x = 12 + row * 7 % 30; x < kWidth - 40; x += 58)
            painter.fillRect(x, row * 24 + 9, 20 + (x + row * 13) % 31, 5, palette.ink);
    return image;
}

QByteArray pictureData()
{
    QImage picture(90, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(255, 160, 40));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(25, 10, 40, 40));
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return data;
}

AnnotationElement make(AnnotationKind kind, Geometry geometry,
                       const std::function<void(AnnotationStyle&)>& edit)
{
    AnnotationStyle style;
    edit(style);
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), style};
}

// Every kind, with shadows, outlines, dashes, leaders, a turn, a bent line through mid points and
// translucency among them. The watermark lies at the bottom, the spotlight's dimming in the middle.
std::vector<AnnotationElement> everyKind()
{
    TranslatedBlock block;
    block.source = "Hallo Welt";
    block.target = "Hello world";
    block.targetLanguage = "en";
    return {
        make(AnnotationKind::watermark("DRAFT"), Geometry::rect(Rect(0, 0, kWidth, kHeight)),
             [](AnnotationStyle& s) {
                 s.strokeColor = RGBAColor{0.5, 0.5, 0.55, 0.35};
                 s.fontSize = 30;
             }),
        make(AnnotationKind::arrow(), Geometry::segment({30, 40}, {210, 95}),
             [](AnnotationStyle& s) {
                 s.curvature = 30;
                 s.outline = true;
                 s.shadow = true;
             }),
        make(AnnotationKind::line(), Geometry::segment({30, 150}, {230, 150}),
             [](AnnotationStyle& s) {
                 s.strokeColor = colors::blue;
                 s.lineWidth = 5;
                 s.dashed = true;
                 s.outline = true;
                 s.midPoints = std::vector<Point>{{90, 115}, {170, 180}};
             }),
        make(AnnotationKind::rectangle(), Geometry::rect(Rect(260, 30, 140, 80)),
             [](AnnotationStyle& s) {
                 s.strokeColor = colors::green;
                 s.fillColor = colors::yellow.withAlpha(0.6);
                 s.opacity = 0.75;
                 s.shadow = true;
                 s.rotation = 12;
             }),
        make(AnnotationKind::ellipse(), Geometry::rect(Rect(420, 25, 190, 90)),
             [](AnnotationStyle& s) {
                 s.lineWidth = 3;
                 s.dashed = true;
             }),
        make(AnnotationKind::freehand(),
             Geometry::path({{30, 225}, {70, 200}, {110, 240}, {150, 205}, {200, 235}}),
             [](AnnotationStyle& s) {
                 s.strokeColor = colors::green;
                 s.lineWidth = 6;
                 s.shadow = true;
             }),
        make(AnnotationKind::highlighter(), Geometry::path({{255, 160}, {330, 158}, {415, 162}}),
             [](AnnotationStyle& s) {
                 s.strokeColor = colors::yellow;
                 s.lineWidth = 8;
             }),
        make(AnnotationKind::spotlight(), Geometry::rect(Rect(160, 290, 120, 90)),
             [](AnnotationStyle& s) { s.cornerRadius = 12; }),
        make(AnnotationKind::mosaic(), Geometry::rect(Rect(260, 195, 110, 70)),
             [](AnnotationStyle& s) { s.mosaicBlockSize = 12; }),
        make(AnnotationKind::blur(), Geometry::rect(Rect(385, 255, 110, 70)),
             [](AnnotationStyle& s) {
                 s.blurRadius = 8;
                 s.shadow = true;
             }),
        make(AnnotationKind::magnifier(), Geometry::rect(Rect(520, 285, 100, 100)),
             [](AnnotationStyle& s) {
                 s.magnifierZoom = 3;
                 s.magnifierOffset = Size{-60, -40};
                 s.shadow = true;
             }),
        make(AnnotationKind::image(AnnotationImage(QUuid::createUuid(), pictureData(), 90, 60)),
             Geometry::rect(Rect(300, 310, 90, 60)),
             [](AnnotationStyle& s) {
                 s.shadow = true;
                 s.rotation = -6;
             }),
        make(AnnotationKind::translatedText(block), Geometry::rect(Rect(440, 190, 160, 40)),
             [](AnnotationStyle& s) {
                 s.fillColor = colors::white;
                 s.strokeColor = colors::black;
                 s.fontSize = 18;
             }),
        make(AnnotationKind::text("Callout\nsecond line"), Geometry::point({430, 130}),
             [](AnnotationStyle& s) {
                 s.strokeColor = colors::blue;
                 s.fontSize = 20;
                 s.leaderTip = Point{600, 170};
                 s.shadow = true;
                 s.rotation = -8;
             }),
        make(AnnotationKind::stepBadge("1"), Geometry::point({60, 330}),
             [](AnnotationStyle& s) {
                 s.fontSize = 16;
                 s.leaderTip = Point{140, 280};
                 s.curvature = 20;
                 s.shadow = true;
             }),
    };
}

// Pixels of `a` and `b` that differ noticeably, within `area` (clipped to the canvas).
int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    const QRect inside = area.intersected(a.rect());
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference =
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            if (difference > kNoticeable) ++changed;
        }
    return changed;
}

QImage rendered(const QImage& base, std::vector<AnnotationElement> elements)
{
    const std::optional<QImage> image =
        DocumentRenderer::render(AnnotationDocument(base, 1, std::nullopt, std::move(elements)));
    return image ? image->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

QRect worldBox(const AnnotationElement& e)
{
    return ElementRotation::worldBounds(ElementBounds::visualBox(e), e).toQt().toAlignedRect();
}

class EveryKindRenderTest : public ::testing::TestWithParam<Palette> {};

TEST_P(EveryKindRenderTest, EveryElementShowsOverTheImage)
{
    const Palette palette = GetParam();
    const QImage base = baseImage(palette);
    const std::vector<AnnotationElement> elements = everyKind();
    std::set<AnnotationKind::Case> kinds;
    for (const AnnotationElement& e : elements)
        kinds.insert(e.kind.kind());
    ASSERT_EQ(kinds.size(), 15u) << "one element of every kind";

    const std::optional<QByteArray> png =
        DocumentRenderer::renderPNG(AnnotationDocument(base, 1, std::nullopt, elements));
    ASSERT_TRUE(png);
    const QImage full = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(full.size(), base.size()) << "the drawing stays on the canvas";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("every-kind-%1.png").arg(palette.name);
    std::vector<QString> targets{QDir(folder.path()).filePath(name)};
    if (const QString extra = qEnvironmentVariable("TULVO_RENDER_DIR"); !extra.isEmpty()) {
        QDir().mkpath(extra);
        targets.push_back(QDir(extra).filePath(name));
    }
    for (const QString& target : targets) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << target.toStdString();
        ASSERT_EQ(file.write(*png), png->size());
    }

    // Each element leaves its mark: taking it out changes the picture where it stands.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const AnnotationElement& e = elements[i];
        std::vector<AnnotationElement> others = elements;
        others.erase(others.begin() + std::ptrdiff_t(i));
        const QImage without = rendered(base, others);
        ASSERT_FALSE(without.isNull());
        const QRect box = worldBox(e);
        if (e.kind.kind() == AnnotationKind::Case::spotlight) {
            // The spotlight dims everything but its hole.
            EXPECT_GT(changedPixels(full, without, QRect(0, 0, kWidth, 40)), kWidth * 30) << palette.name;
            EXPECT_EQ(changedPixels(full, without, box.adjusted(8, 8, -8, -8)), 0) << palette.name;
            continue;
        }
        const QRect area = e.kind.kind() == AnnotationKind::Case::watermark ? full.rect() : box;
        EXPECT_GT(changedPixels(full, without, area), std::min(area.width() * area.height() / 20, 200))
            << palette.name << " kind " << int(e.kind.kind());
    }

    // The censoring regions no longer show the image's detail (each drawn alone, so that nothing
    // else over the image accounts for the change).
    for (const AnnotationElement& e : elements) {
        const auto kind = e.kind.kind();
        if (kind != AnnotationKind::Case::mosaic && kind != AnnotationKind::Case::blur) continue;
        const QRect region = worldBox(e).adjusted(2, 2, -2, -2);
        EXPECT_GT(changedPixels(rendered(base, {e}), base, region), region.width() * region.height() / 4)
            << palette.name << " kind " << int(kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, EveryKindRenderTest, ::testing::Values(kLight, kDark),
                         [](const ::testing::TestParamInfo<Palette>& info) {
                             return std::string(info.param.name);
                         });

} // namespace every_kind_render_test
} // namespace tulvo::annotation
