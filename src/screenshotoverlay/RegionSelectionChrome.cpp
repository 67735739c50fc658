#include "screenshotoverlay/RegionSelectionChrome.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tulvo::RegionSelectionChrome {

std::array<std::pair<RectHandle, QPointF>, 8> handleEntries(const QRectF& rect)
{
    const double midX = rect.center().x();
    const double midY = rect.center().y();
    return {{
        {RectHandle::topLeft, {rect.left(), rect.top()}},
        {RectHandle::top, {midX, rect.top()}},
        {RectHandle::topRight, {rect.right(), rect.top()}},
        {RectHandle::right, {rect.right(), midY}},
        {RectHandle::bottomRight, {rect.right(), rect.bottom()}},
        {RectHandle::bottom, {midX, rect.bottom()}},
        {RectHandle::bottomLeft, {rect.left(), rect.bottom()}},
        {RectHandle::left, {rect.left(), midY}},
    }};
}

QPainterPath handleShape(const QRectF& rect, RectHandle handle)
{
    const double minX = rect.left();
    const double minY = rect.top();
    const double maxX = rect.right();
    const double maxY = rect.bottom();
    const double midX = rect.center().x();
    const double midY = rect.center().y();
    const double leg = bracketLeg;
    const double half = edgeBarHalfLength;
    QPainterPath path;
    const auto bracket = [&path](QPointF a, QPointF corner, QPointF b) {
        path.moveTo(a);
        path.lineTo(corner);
        path.lineTo(b);
    };
    const auto bar = [&path](QPointF a, QPointF b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    switch (handle) {
    case RectHandle::topLeft: bracket({minX, minY + leg}, {minX, minY}, {minX + leg, minY}); break;
    case RectHandle::top: bar({midX - half, minY}, {midX + half, minY}); break;
    case RectHandle::topRight: bracket({maxX - leg, minY}, {maxX, minY}, {maxX, minY + leg}); break;
    case RectHandle::right: bar({maxX, midY - half}, {maxX, midY + half}); break;
    case RectHandle::bottomRight: bracket({maxX - leg, maxY}, {maxX, maxY}, {maxX, maxY - leg}); break;
    case RectHandle::bottom: bar({midX - half, maxY}, {midX + half, maxY}); break;
    case RectHandle::bottomLeft: bracket({minX, maxY - leg}, {minX, maxY}, {minX + leg, maxY}); break;
    case RectHandle::left: bar({minX, midY - half}, {minX, midY + half}); break;
    }
    return path;
}

double borderRadius(const QRectF& rect, double cornerRadius)
{
    const double radius = std::min(std::min(rect.width(), rect.height()) * 0.5, cornerRadius);
    return radius > 0 ? radius : 0;
}

void strokeBorder(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, borderWidth));
    const double radius = borderRadius(rect, cornerRadius);
    if (radius > 0)
        painter.drawRoundedRect(rect, radius, radius);
    else
        painter.drawRect(rect);
    painter.restore();
}

namespace {

void strokeTwice(QPainter& painter, const QPainterPath& path, double outline, double core, const QColor& accent)
{
    painter.setPen(QPen(Qt::white, outline, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(QPen(accent, core, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawPath(path);
}

} // namespace

void drawHandles(QPainter& painter, const QRectF& rect, std::optional<RectHandle> highlight, const QColor& accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPainterPath others;
    for (const RectHandle handle : annotation::allRectHandles)
        if (handle != highlight) others.addPath(handleShape(rect, handle));
    strokeTwice(painter, others, handleOutlineWidth, handleCoreWidth, accent);
    if (highlight)
        strokeTwice(painter, handleShape(rect, *highlight), highlightedOutlineWidth, highlightedCoreWidth, accent);
    painter.restore();
}

Qt::CursorShape cursorShape(RectHandle handle)
{
    switch (handle) {
    case RectHandle::topLeft:
    case RectHandle::bottomRight: return Qt::SizeFDiagCursor;
    case RectHandle::topRight:
    case RectHandle::bottomLeft: return Qt::SizeBDiagCursor;
    case RectHandle::top:
    case RectHandle::bottom: return Qt::SizeVerCursor;
    case RectHandle::left:
    case RectHandle::right: return Qt::SizeHorCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace tulvo::RegionSelectionChrome
