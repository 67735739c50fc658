#include "panelview/ChromeSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>

namespace tulvo::chrome_symbols {

namespace {

// Every glyph is drawn in a 16 x 16 box and scaled.
constexpr double kUnit = 16;

void magnifier(QPainter& p)
{
    p.drawEllipse(QPointF(6.8, 6.8), 4.9, 4.9);
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.2, 14.2));
}

void pin(QPainter& p)
{
    // A push pin leaning right: head, body, needle.
    p.save();
    p.translate(8, 8);
    p.rotate(40);
    p.translate(-8, -8);
    QPainterPath body;
    body.moveTo(4.6, 0.6);
    body.lineTo(11.4, 0.6);
    body.moveTo(5.7, 0.6);
    body.lineTo(5.7, 5.8);
    body.lineTo(3.0, 9.6);
    body.lineTo(13.0, 9.6);
    body.lineTo(10.3, 5.8);
    body.lineTo(10.3, 0.6);
    p.drawPath(body);
    p.drawLine(QPointF(8, 9.6), QPointF(8, 15.6));
    p.restore();
}

void gear(QPainter& p)
{
    constexpr int kTeeth = 8;
    QPainterPath outline;
    for (int i = 0; i < kTeeth * 4; ++i) {
        const double angle = (i * 360.0 / (kTeeth * 4) - 5.6) * M_PI / 180.0;
        const bool outer = (i % 4) == 1 || (i % 4) == 2;
        const double r = outer ? 7.0 : 5.3;
        const QPointF point(8 + r * qCos(angle), 8 + r * qSin(angle));
        if (i == 0)
            outline.moveTo(point);
        else
            outline.lineTo(point);
    }
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}

void plus(QPainter& p)
{
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void xmark(QPainter& p)
{
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void tray(QPainter& p)
{
    QPainterPath outline;
    outline.moveTo(1.5, 9);
    outline.lineTo(3.8, 3.2);
    outline.lineTo(12.2, 3.2);
    outline.lineTo(14.5, 9);
    outline.lineTo(14.5, 13.2);
    outline.lineTo(1.5, 13.2);
    outline.closeSubpath();
    p.drawPath(outline);
    QPainterPath well;
    well.moveTo(1.5, 9);
    well.lineTo(5.2, 9);
    well.lineTo(6.2, 10.8);
    well.lineTo(9.8, 10.8);
    well.lineTo(10.8, 9);
    well.lineTo(14.5, 9);
    p.drawPath(well);
}

struct Glyph {
    QStringView name;
    void (*draw)(QPainter&);
};

constexpr std::array kGlyphs{
    Glyph{u"magnifyingglass", &magnifier},
    Glyph{u"pin", &pin},
    Glyph{u"gearshape", &gear},
    Glyph{u"plus", &plus},
    Glyph{u"xmark", &xmark},
    Glyph{u"tray", &tray},
};

const Glyph* find(QStringView name)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.name == name) return &glyph;
    return nullptr;
}

} // namespace

bool has(QStringView name)
{
    return find(name) != nullptr;
}

void paint(QPainter& painter, QStringView name, const QRectF& box, double size, const QColor& color,
           double weight)
{
    const Glyph* glyph = find(name);
    if (!glyph || size <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / kUnit;
    painter.translate(box.center().x() - size / 2, box.center().y() - size / 2);
    painter.scale(scale, scale);
    QPen pen(color, 1.35 * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    glyph->draw(painter);
    painter.restore();
}

} // namespace tulvo::chrome_symbols
