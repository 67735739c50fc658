#include "annotation/Coordinates.h"

#include "core/HashMixing.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tulvo::annotation {

QPointF Point::toQt() const
{
    return {x, y};
}

Point Point::fromQt(const QPointF& point)
{
    return {point.x(), point.y()};
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

QSizeF Size::toQt() const
{
    return {width, height};
}

Rect Rect::spanning(Point a, Point b)
{
    return Rect(a, Size{b.x - a.x, b.y - a.y}).standardized();
}

Rect Rect::standardized() const
{
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const
{
    return std::min(origin.x, origin.x + size.width);
}

double Rect::minY() const
{
    return std::min(origin.y, origin.y + size.height);
}

double Rect::maxX() const
{
    return std::max(origin.x, origin.x + size.width);
}

double Rect::maxY() const
{
    return std::max(origin.y, origin.y + size.height);
}

double Rect::midX() const
{
    return origin.x + size.width / 2;
}

double Rect::midY() const
{
    return origin.y + size.height / 2;
}

double Rect::width() const
{
    return std::abs(size.width);
}

double Rect::height() const
{
    return std::abs(size.height);
}

bool Rect::isEmpty() const
{
    return size.width == 0 || size.height == 0;
}

bool Rect::contains(Point point) const
{
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

Rect Rect::offsetBy(double dx, double dy) const
{
    return Rect({origin.x + dx, origin.y + dy}, size);
}

std::optional<Rect> Rect::insetBy(double dx, double dy) const
{
    const Rect r = standardized();
    const double width = r.size.width - 2 * dx;
    const double height = r.size.height - 2 * dy;
    if (width < 0 || height < 0) return std::nullopt;
    return Rect(r.origin.x + dx, r.origin.y + dy, width, height);
}

Rect Rect::united(const Rect& other) const
{
    const double left = std::min(minX(), other.minX());
    const double top = std::min(minY(), other.minY());
    return Rect(left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top);
}

Rect Rect::united(Point point) const
{
    return united(Rect(point, Size{}));
}

std::optional<Rect> Rect::intersection(const Rect& other) const
{
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    if (right < left || bottom < top) return std::nullopt;
    return Rect(left, top, right - left, bottom - top);
}

Rect Rect::integral() const
{
    const double left = std::floor(minX());
    const double top = std::floor(minY());
    return Rect(left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top);
}

bool Rect::operator==(const Rect& other) const
{
    const Rect a = standardized();
    const Rect b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

QRectF Rect::toQt() const
{
    const Rect r = standardized();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

Rect Rect::fromQt(const QRectF& rect)
{
    return Rect(rect.x(), rect.y(), rect.width(), rect.height());
}

namespace {

std::size_t hashCoordinate(double value)
{
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}

Decoded<std::pair<double, double>> numberPair(const nlohmann::json& value, const coding::CodingPath& path,
                                              std::string_view what)
{
    if (value.is_null()) return std::unexpected(coding::valueNotFound(path, what));
    if (!value.is_array()) return std::unexpected(coding::typeMismatch(path, what, value));
    if (value.size() != 2)
        return std::unexpected(
            coding::dataCorrupted(path, "Expected 2 values in " + std::string(what) + "."));
    auto first = coding::doubleValue(value[0], coding::appending(path, std::size_t{0}));
    if (!first) return std::unexpected(first.error());
    auto second = coding::doubleValue(value[1], coding::appending(path, std::size_t{1}));
    if (!second) return std::unexpected(second.error());
    return std::pair{*first, *second};
}

} // namespace

std::size_t hashValue(Point point)
{
    return hashing::mix(hashCoordinate(point.x), hashCoordinate(point.y));
}

std::size_t hashValue(const Rect& rect)
{
    const Rect r = rect.standardized();
    return hashing::mix(hashValue(r.origin), hashValue(Point{r.size.width, r.size.height}));
}

nlohmann::json toJson(Point point)
{
    return nlohmann::json::array({point.x, point.y});
}

nlohmann::json toJson(Size size)
{
    return nlohmann::json::array({size.width, size.height});
}

nlohmann::json toJson(const Rect& rect)
{
    return nlohmann::json::array({toJson(rect.origin), toJson(rect.size)});
}

Decoded<Point> pointFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto pair = numberPair(value, path, "point");
    if (!pair) return std::unexpected(pair.error());
    return Point{pair->first, pair->second};
}

Decoded<Size> sizeFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto pair = numberPair(value, path, "size");
    if (!pair) return std::unexpected(pair.error());
    return Size{pair->first, pair->second};
}

Decoded<Rect> rectFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    if (value.is_null()) return std::unexpected(coding::valueNotFound(path, "rectangle"));
    if (!value.is_array()) return std::unexpected(coding::typeMismatch(path, "rectangle", value));
    if (value.size() != 2)
        return std::unexpected(coding::dataCorrupted(path, "Expected 2 values in rectangle."));
    auto origin = pointFromJson(value[0], coding::appending(path, std::size_t{0}));
    if (!origin) return std::unexpected(origin.error());
    auto size = sizeFromJson(value[1], coding::appending(path, std::size_t{1}));
    if (!size) return std::unexpected(size.error());
    return Rect(*origin, *size);
}

} // namespace tulvo::annotation
