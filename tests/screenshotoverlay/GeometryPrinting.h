#pragma once

// Readable failure messages for the Qt geometry values these tests compare.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <ostream>

inline void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << "QRectF(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

inline void PrintTo(const QPointF& point, std::ostream* out)
{
    *out << "QPointF(" << point.x() << ", " << point.y() << ")";
}

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "QPoint(" << point.x() << ", " << point.y() << ")";
}

inline void PrintTo(const QSizeF& size, std::ostream* out)
{
    *out << "QSizeF(" << size.width() << ", " << size.height() << ")";
}
