#pragma once

// Points, sizes and rectangles of the annotation engine, in the base image's pixels (origin at the
// top-left corner, y growing downward, 64-bit floats).
//
// A rectangle may be stored with a negative width or height (a box dragged up or left); every
// reader of its edges standardizes it first. Containment takes a point on a minimum edge as inside
// and one on a maximum edge as outside, so adjacent rectangles never both hold a point.
//
// JSON: a point is [x, y], a size [width, height], a rectangle [[x, y], [width, height]], written
// as stored (not standardized).

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>

class QPointF;
class QRectF;
class QSizeF;

namespace tulvo::annotation {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    Point operator*(double factor) const { return {x * factor, y * factor}; }

    QPointF toQt() const;
    static Point fromQt(const QPointF& point);
};

// Euclidean distance between two points.
double distance(Point a, Point b);

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;

    QSizeF toQt() const;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    // The smallest rectangle holding both points.
    static Rect spanning(Point a, Point b);

    // The same area with a non-negative width and height.
    Rect standardized() const;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double width() const;  // always non-negative
    double height() const; // always non-negative
    Point center() const { return {midX(), midY()}; }

    // No area: a zero width or height.
    bool isEmpty() const;
    bool contains(Point point) const;

    Rect offsetBy(double dx, double dy) const;
    // Each edge moved inward by dx or dy (outward when negative). A rectangle inset past its own
    // width or height has no area left: nullopt.
    std::optional<Rect> insetBy(double dx, double dy) const;
    // The smallest rectangle holding both (a zero-size rectangle counts as its point).
    Rect united(const Rect& other) const;
    Rect united(Point point) const;
    // The common part, or nullopt when the two do not meet. Touching edges meet in an empty rectangle.
    std::optional<Rect> intersection(const Rect& other) const;
    // The smallest rectangle with whole-number edges holding this one (origin down, far edges up).
    Rect integral() const;

    // Equal areas: compared standardized, so (100, 100, -40, -20) equals (60, 80, 40, 20).
    bool operator==(const Rect& other) const;

    QRectF toQt() const;
    static Rect fromQt(const QRectF& rect);
};

// Hash values that agree with equality (a negative zero hashes like zero; rectangles standardized).
std::size_t hashValue(Point point);
std::size_t hashValue(const Rect& rect);

nlohmann::json toJson(Point point);
nlohmann::json toJson(Size size);
nlohmann::json toJson(const Rect& rect);
Decoded<Point> pointFromJson(const nlohmann::json& value, const coding::CodingPath& path);
Decoded<Size> sizeFromJson(const nlohmann::json& value, const coding::CodingPath& path);
Decoded<Rect> rectFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation
