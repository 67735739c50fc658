// Pictures of what the overlay paints, for a person to look at: set TULVO_OVERLAY_RENDERS to a
// folder and run this suite; it writes one PNG per scene on a light and on a dark desktop.

#include "screenshotoverlay/OverlayPainter.h"
#include "screenshotoverlay/RegionInfoBadgePainter.h"

#include "OverlayPaintingSupport.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tulvo::overlay_renderings_test {

using annotation::RectHandle;
using Phase = OverlayPaintModel::Phase;

const QRectF kBounds(0, 0, 800, 500);
constexpr double kScale = 2;

// A desktop with a few windows, some text and colour.
QImage desktop(bool dark)
{
    QImage image((kBounds.size() * kScale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(dark ? QColor(30, 32, 38) : QColor(236, 238, 242));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor window = dark ? QColor(52, 54, 62) : Qt::white;
    const QColor text = dark ? QColor(220, 220, 225) : QColor(30, 30, 30);
    const std::vector<QRectF> windows{{40, 40, 320, 220}, {400, 80, 340, 260}, {120, 300, 420, 170}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(window);
        p.drawRoundedRect(windows[i], 8, 8);
        p.setBrush(QColor::fromHsv(static_cast<int>(i) * 110, 160, 230));
        p.drawRect(QRectF(windows[i].left(), windows[i].top() + 8, windows[i].width(), 24));
        p.setPen(text);
        for (int line = 0; line < 6; ++line)
            p.drawText(windows[i].topLeft() + QPointF(14, 56 + line * 18),
                       QStringLiteral("Line %1 of some window text, quick brown fox").arg(line + 1));
    }
    return image;
}

RegionChromeDrawing standInChrome()
{
    RegionChromeDrawing chrome;
    chrome.strokeBorder = [](QPainter& p, const QRectF& r, double radius) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 122, 255), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    };
    chrome.drawHandles = [](QPainter& p, const QRectF& r, std::optional<RectHandle> highlight) {
        const std::vector<std::pair<RectHandle, QPointF>> handles{
            {RectHandle::topLeft, r.topLeft()},         {RectHandle::top, {r.center().x(), r.top()}},
            {RectHandle::topRight, r.topRight()},       {RectHandle::right, {r.right(), r.center().y()}},
            {RectHandle::bottomRight, r.bottomRight()}, {RectHandle::bottom, {r.center().x(), r.bottom()}},
            {RectHandle::bottomLeft, r.bottomLeft()},   {RectHandle::left, {r.left(), r.center().y()}}};
        for (const auto& [handle, at] : handles) {
            p.setPen(QPen(QColor(0, 122, 255), 1));
            p.setBrush(handle == highlight ? QColor(0, 122, 255) : QColor(Qt::white));
            p.drawRect(QRectF(at - QPointF(3.5, 3.5), QSizeF(7, 7)));
        }
    };
    return chrome;
}

struct Arrow final : OverlayElementsDrawing {
    void drawElements(QPainter& p) const override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 59, 48), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(60, 60), QPointF(380, 260));
        p.setPen(QPen(QColor(255, 204, 0), 6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(300, 40, 200, 120));
    }
};

class OverlayRenderings : public overlay_painting_testing::PaintingTest {};

TEST_F(OverlayRenderings, RepresentativeScenes)
{
    const QString folder = qEnvironmentVariable("TULVO_OVERLAY_RENDERS");
    if (folder.isEmpty()) GTEST_SKIP() << "set TULVO_OVERLAY_RENDERS to a folder to get the pictures";
    ASSERT_TRUE(QDir().mkpath(folder));

    OverlayPaintModel base;
    base.bounds = kBounds;
    base.scale = kScale;
    base.frozen = true;
    struct Scene {
        const char* name;
        std::function<void(OverlayPaintModel&)> set;
        bool chromeLayer = false;
    };
    const std::vector<Scene> scenes{
        {"hover-window",
         [](auto& m) {
             m.hoveredWindowRect = QRectF(400, 80, 340, 260);
             m.loupePoint = QPointF(520, 200);
         }},
        {"selection-label-guides",
         [](auto& m) {
             m.selection = QRectF(150, 120, 300, 180);
             m.dragPoint = QPointF(450, 300);
             m.dragging = true;
             m.loupePoint = QPointF(450, 300);
         }},
        {"loupe-zoom8-top-right",
         [](auto& m) {
             m.loupePoint = QPointF(780, 14);
             m.loupeZoom = 8;
         }},
        {"loupe-zoom32-left-edge",
         [](auto& m) {
             m.loupePoint = QPointF(6, 250);
             m.loupeZoom = 32;
         }},
        {"element-notice",
         [](auto& m) {
             m.elementMode = true;
             m.elementNeedsPermission = true;
             m.permissionNotice =
                 QStringLiteral("Turn on the desktop's accessibility support to pick single elements.");
         }},
        {"annotating-resize-grip",
         [](auto& m) {
             m.phase = Phase::annotating;
             m.committedSelection = QRectF(120, 100, 300, 200);
             m.pendingRegion = QRectF(120, 100, 360, 220);
             m.regionCornerRadius = 16;
             m.activeHandle = RectHandle::bottomRight;
             m.loupePoint = QPointF(480, 320);
             m.adjustingRadius = false;
             m.elements = std::make_shared<Arrow>();
             m.badgeCorner = RegionBadgeLayout::Corner::bottomRight;
         }},
        {"annotating-radius-drag",
         [](auto& m) {
             m.phase = Phase::annotating;
             m.committedSelection = QRectF(120, 100, 300, 200);
             m.pendingRegion = QRectF(120, 100, 300, 200);
             m.regionCornerRadius = 30;
             m.adjustingRadius = true;
             m.elements = std::make_shared<Arrow>();
         }},
        {"chrome-composition",
         [](auto& m) {
             m.phase = Phase::annotating;
             m.committedSelection = QRectF(30, 30, 720, 300);
             m.commandHeldWhileAnnotating = true;
             m.compositionWindowFrames = {QRectF(40, 40, 320, 220), QRectF(400, 80, 340, 260)};
             m.hoveredRegionHandle = RectHandle::right;
             m.radiusGripHovered = true;
         },
         true},
    };
    for (const bool dark : {false, true}) {
        OverlayPainter painter(standInChrome());
        painter.setFrozen(desktop(dark));
        for (const Scene& scene : scenes) {
            OverlayPaintModel model = base;
            scene.set(model);
            QImage image = overlay_painting_testing::render(painter, model);
            if (scene.chromeLayer) {
                QPainter p(&image);
                painter.paintChrome(p, model);
            }
            const QString name = QStringLiteral("%1/%2-%3.png")
                                     .arg(folder, QString::fromLatin1(scene.name), dark ? "dark" : "light");
            EXPECT_TRUE(image.save(name)) << name.toStdString();
        }
        // The region badge, on and off, hovered, without a label.
        QImage badges(QSize(300, 150) * kScale, QImage::Format_ARGB32_Premultiplied);
        badges.setDevicePixelRatio(kScale);
        badges.fill(dark ? QColor(30, 32, 38) : QColor(236, 238, 242));
        {
            QPainter p(&badges);
            const QString text = QStringLiteral("1280 \u00D7 720");
            const QString label = QStringLiteral("Shadow");
            const QSizeF size = RegionInfoBadgePainter::measure(text, label);
            RegionInfoBadgePainter::paint(p, QRectF(QPointF(10, 10), size), text, label, true, false);
            RegionInfoBadgePainter::paint(p, QRectF(QPointF(10, 45), size), text, label, false, false);
            RegionInfoBadgePainter::paint(p, QRectF(QPointF(10, 80), size), text, label, true, true);
            RegionInfoBadgePainter::paint(p,
                                          QRectF(QPointF(10, 115), RegionInfoBadgePainter::measure(text, {})),
                                          text, std::nullopt, std::nullopt, false);
        }
        EXPECT_TRUE(badges.save(QStringLiteral("%1/badge-%2.png").arg(folder, dark ? "dark" : "light")));
    }
}

} // namespace tulvo::overlay_renderings_test
