#include "widgets/CanvasCursors.h"

#include "annotation/AnnotationFonts.h"
#include "annotation/ElementDrawing.h"
#include "annotation/StepBadgeLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

namespace tulvo::widgets {

namespace {

using annotation::RGBAColor;

// The glyphs' dark outline and white core (outline width / core width per glyph).
const QColor kCursorOutline = QColor::fromRgbF(0, 0, 0, 0.85F);
const QColor kCursorCore = Qt::white;

constexpr double kCursorAngleStep = 15;

// The pointer arrow the point cursors carry, drawn here because Qt gives no image of the desktop's
// arrow: 12 x 19 with its tip (the hot spot) one pixel in from the top-left.
constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = 19;
constexpr QPoint kArrowHotSpot(1, 1);
// The crosshair the marquee cursor starts from.
constexpr int kCrosshairSide = 23;

QPixmap blankCursorPixmap(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void strokeOutlinedGlyph(QPainter& painter, const QPainterPath& path, double outlineWidth, double coreWidth)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCursorOutline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(kCursorCore, coreWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// A glyph drawn on a square of `side` about its centre, turned clockwise on screen by
// `clockwiseDegrees`; the hot spot is the centre.
QCursor centredCursorGlyph(int side, double clockwiseDegrees, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap = blankCursorPixmap(side, side);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(clockwiseDegrees);
        draw(painter);
    }
    return QCursor(pixmap, side / 2, side / 2);
}

QString cursorKeyNumber(double value)
{
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return QString::fromLatin1(text.data(), int(result.ptr - text.data()));
}

QPainterPath cursorArrowPointer()
{
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 16);
    arrow.lineTo(4.5, 12.5);
    arrow.lineTo(7, 18);
    arrow.lineTo(9, 17);
    arrow.lineTo(6.5, 11.5);
    arrow.lineTo(11, 11.5);
    arrow.closeSubpath();
    return arrow;
}

} // namespace

int CanvasCursors::angleKey180(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    const int key = int(std::round(degrees / kCursorAngleStep) * kCursorAngleStep) % 180;
    return key < 0 ? key + 180 : key;
}

int CanvasCursors::angleKey360(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    const int key = int(std::round(degrees / kCursorAngleStep) * kCursorAngleStep) % 360;
    return key < 0 ? key + 360 : key;
}

std::optional<QCursor> CanvasCursors::resizeCursor(const annotation::Handle& handle, double rotationDegrees)
{
    const std::optional<annotation::RectHandle> box = handle.rectHandle();
    if (!box) return std::nullopt;
    using annotation::RectHandle;
    double base = 0;
    switch (*box) {
    case RectHandle::topLeft:
    case RectHandle::bottomRight: base = 45; break;
    case RectHandle::top:
    case RectHandle::bottom: base = 90; break;
    case RectHandle::topRight:
    case RectHandle::bottomLeft: base = -45; break;
    case RectHandle::right:
    case RectHandle::left: base = 0; break;
    }
    // The element turns clockwise on screen; the arrow's key counts counterclockwise.
    const int key = angleKey180(-(base + rotationDegrees));
    if (const auto found = m_resize.find(key); found != m_resize.end()) return found->second;
    const QCursor cursor = centredCursorGlyph(kGlyphSide, -key, [](QPainter& painter) {
        QPainterPath path;
        path.moveTo(-9, 0);
        path.lineTo(9, 0);
        for (const double end : {-9.0, 9.0}) {
            const double back = end < 0 ? -4 : 4;
            path.moveTo(end, 0);
            path.lineTo(back, 3.5);
            path.moveTo(end, 0);
            path.lineTo(back, -3.5);
        }
        strokeOutlinedGlyph(painter, path, 4, 2);
    });
    m_resize.emplace(key, cursor);
    return cursor;
}

QCursor CanvasCursors::makeCornerRadiusCursor(double clockwiseDegrees)
{
    return centredCursorGlyph(kGlyphSide, clockwiseDegrees, [](QPainter& painter) {
        // A rounded bottom-left corner (legs up and to the right), which the quarter turn below
        // makes the unrotated glyph's rounded top-left corner.
        QPainterPath path;
        path.moveTo(8 - 13, 7 - 13);
        path.lineTo(8 - 13, 12 - 13);
        path.arcTo(QRectF(8 - 13, 18 - 13 - 12, 12, 12), 180, 90);
        path.lineTo(19 - 13, 18 - 13);
        strokeOutlinedGlyph(painter, path, 4, 2);
    });
}

QCursor CanvasCursors::cornerRadiusCursor()
{
    if (const auto found = m_cornerRadius.find(0); found != m_cornerRadius.end()) return found->second;
    const QCursor cursor = makeCornerRadiusCursor(90);
    m_cornerRadius.emplace(0, cursor);
    return cursor;
}

QCursor CanvasCursors::cornerRadiusCursor(double rotationDegrees)
{
    const int key = angleKey360(rotationDegrees);
    if (key == 0) return cornerRadiusCursor();
    if (const auto found = m_cornerRadius.find(key); found != m_cornerRadius.end()) return found->second;
    // Turns clockwise with the element.
    const QCursor cursor = makeCornerRadiusCursor(90 + key);
    m_cornerRadius.emplace(key, cursor);
    return cursor;
}

QCursor CanvasCursors::leaderSpawnCursor()
{
    if (!m_leaderSpawn)
        m_leaderSpawn = centredCursorGlyph(kGlyphSide, 0, [](QPainter& painter) {
            QPainterPath path;
            path.moveTo(7 - 13, 19 - 13);
            path.lineTo(19 - 13, 7 - 13);
            path.lineTo(19 - 13, 14 - 13);
            path.moveTo(19 - 13, 7 - 13);
            path.lineTo(12 - 13, 7 - 13);
            strokeOutlinedGlyph(painter, path, 4, 2);
        });
    return *m_leaderSpawn;
}

QCursor CanvasCursors::marqueeCursor()
{
    if (m_marquee) return *m_marquee;
    const int w = kCrosshairSide;
    const int h = kCrosshairSide;
    const int width = w + 14;
    const int height = h + 12;
    QPixmap pixmap = blankCursorPixmap(width, height);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double mid = w / 2.0;
        QPainterPath cross;
        cross.moveTo(mid, 2);
        cross.lineTo(mid, h - 2);
        cross.moveTo(2, mid);
        cross.lineTo(w - 2, mid);
        strokeOutlinedGlyph(painter, cross, 3, 1);
        // The small box at the bottom-right, in alternating black and white dashes.
        const QRectF box(width - 12.5, height - 2.5 - 16, 11, 16);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& [color, offset] :
             {std::pair{QColor(Qt::black), 0.0}, std::pair{QColor(Qt::white), 3.0}}) {
            QPen pen(color, 1, Qt::CustomDashLine, Qt::FlatCap);
            pen.setDashPattern({3, 3});
            pen.setDashOffset(offset);
            painter.setPen(pen);
            painter.drawRect(box);
        }
    }
    m_marquee = QCursor(pixmap, w / 2, h / 2);
    return *m_marquee;
}

QCursor CanvasCursors::pointBadgeCursor(bool plus)
{
    const QPoint origin(kArrowHotSpot.x() + 8, kArrowHotSpot.y() + 11);
    const int width = std::max(kArrowWidth, origin.x() + 13);
    const int height = std::max(kArrowHeight, origin.y() + 13);
    QPixmap pixmap = blankCursorPixmap(width, height);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::black);
        painter.drawPath(cursorArrowPointer());
        const QRectF badge(origin, QSizeF(12, 12));
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.9F), 1));
        painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        if (plus) painter.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
    }
    return QCursor(pixmap, kArrowHotSpot.x(), kArrowHotSpot.y());
}

QCursor CanvasCursors::pointDeleteCursor()
{
    if (!m_pointDelete) m_pointDelete = pointBadgeCursor(false);
    return *m_pointDelete;
}

QCursor CanvasCursors::pointAddCursor()
{
    if (!m_pointAdd) m_pointAdd = pointBadgeCursor(true);
    return *m_pointAdd;
}

QCursor CanvasCursors::brushCursor(double diameter, const RGBAColor& color)
{
    const int d = std::clamp(int(std::lround(diameter)), kMinBrushDiameter, kMaxBrushDiameter);
    const QString key =
        QStringLiteral("%1-%2-%3-%4")
            .arg(d)
            .arg(cursorKeyNumber(color.red), cursorKeyNumber(color.green), cursorKeyNumber(color.blue));
    if (const auto found = m_brush.find(key); found != m_brush.end()) return found->second;
    const int side = d + 6;
    QPixmap pixmap = blankCursorPixmap(side, side);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QRectF circle(3, 3, d, d);
        painter.setPen(QPen(annotation::ElementDrawing::outlineColor(color), 3));
        painter.drawEllipse(circle);
        painter.setPen(QPen(color.withAlpha(1).qColor(), 1.6));
        painter.drawEllipse(circle);
    }
    const QCursor cursor(pixmap, side / 2, side / 2);
    m_brush.emplace(key, cursor);
    return cursor;
}

QCursor CanvasCursors::badgeCursor(const QString& label, const RGBAColor& color, double diameter)
{
    const int d = std::clamp(int(std::lround(diameter)), kMinBadgeDiameter, kMaxBadgeDiameter);
    const QString key = QStringLiteral("%1-%2-%3-%4-%5")
                            .arg(label, cursorKeyNumber(color.red), cursorKeyNumber(color.green),
                                 cursorKeyNumber(color.blue), cursorKeyNumber(d));
    if (const auto found = m_badge.find(key); found != m_badge.end()) return found->second;
    QPixmap pixmap = blankCursorPixmap(d, d);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(0, 0, d, d);
        painter.setBrush(color.withAlpha(1).qColor());
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
        const QString line = label.section(QLatin1Char('\n'), 0, 0);
        const double size = annotation::StepBadgeLabel::fittedFontSize(line, d / 2.0 - 1.5);
        // The face is made at its reference size and drawn through a scaled painter, which keeps
        // fractional sizes exact.
        const QFont font = annotation::AnnotationFonts::font(annotation::AnnotationFonts::helveticaBold);
        const double scale = annotation::AnnotationFonts::scale(size);
        const QFontMetricsF metrics(font);
        const QSizeF text(metrics.horizontalAdvance(line) * scale,
                          (metrics.ascent() + metrics.descent()) * scale);
        painter.translate(bounds.center().x() - text.width() / 2, bounds.center().y() - text.height() / 2);
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, metrics.ascent()), line);
    }
    const QCursor cursor(pixmap, d / 2, d / 2);
    m_badge.emplace(key, cursor);
    return cursor;
}

QCursor CanvasCursors::rotationCursor(double outwardDegrees)
{
    const int key = angleKey360(outwardDegrees);
    if (const auto found = m_rotation.find(key); found != m_rotation.end()) return found->second;
    // The shape is symmetric about its axis, so it reads the same in either direction of y.
    const QCursor cursor = centredCursorGlyph(kRotationSide, -key, [](QPainter& painter) {
        painter.scale(0.8, 0.8);
        QPainterPath arc;
        arc.arcMoveTo(QRectF(-8, -8, 16, 16), -60);
        arc.arcTo(QRectF(-8, -8, 16, 16), -60, 120);
        QPainterPath heads;
        const double root3 = std::sqrt(3.0);
        for (const double sign : {1.0, -1.0}) {
            // At (4, ±4√3): apex 6 along the travel, base 1 back and 3.5 to either side.
            heads.moveTo(4 - 3 * root3, sign * (3 + 4 * root3));
            heads.lineTo(4.866 + 1.75, sign * (6.428 + 3.031));
            heads.lineTo(4.866 - 1.75, sign * (6.428 - 3.031));
            heads.closeSubpath();
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kCursorOutline, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arc);
        painter.setPen(QPen(kCursorOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(heads);
        painter.setPen(QPen(kCursorCore, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCursorCore);
        heads.setFillRule(Qt::WindingFill);
        painter.drawPath(heads);
    });
    m_rotation.emplace(key, cursor);
    return cursor;
}

} // namespace tulvo::widgets
