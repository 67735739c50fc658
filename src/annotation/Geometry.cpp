#include "annotation/Geometry.h"

#include "annotation/ValueHashing.h"
#include "core/HashMixing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tulvo::annotation {

namespace geometry_detail {

constexpr std::array<std::string_view, 4> kCaseNames{"segment", "rect", "path", "point"};
constexpr std::string_view kPayloadKey = "_0";

template <typename... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's bases (clang before 17).
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

Decoded<std::vector<Point>> pointsFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    if (value.is_null()) return std::unexpected(coding::valueNotFound(path, "array"));
    if (!value.is_array()) return std::unexpected(coding::typeMismatch(path, "array", value));
    std::vector<Point> points;
    points.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto point = pointFromJson(value[i], coding::appending(path, i));
        if (!point) return std::unexpected(point.error());
        points.push_back(*point);
    }
    return points;
}

} // namespace geometry_detail

Rect Geometry::boundingBox() const
{
    using geometry_detail::Overloaded;
    return std::visit(Overloaded{
                          [](const Segment& s) { return Rect::spanning(s.from, s.to); },
                          [](const Rect& r) { return r.standardized(); },
                          [](const std::vector<Point>& points) {
                              if (points.empty()) return Rect();
                              Rect box(points.front(), Size{});
                              for (const Point p : points)
                                  box = box.united(p);
                              return box;
                          },
                          [](const Point& p) { return Rect(p, Size{}); },
                      },
                      m_value);
}

Geometry Geometry::translated(Point offset) const
{
    using geometry_detail::Overloaded;
    return std::visit(Overloaded{
                          [&](const Segment& s) { return segment(s.from + offset, s.to + offset); },
                          [&](const Rect& r) { return rect(r.offsetBy(offset.x, offset.y)); },
                          [&](const std::vector<Point>& points) {
                              std::vector<Point> moved;
                              moved.reserve(points.size());
                              for (const Point p : points)
                                  moved.push_back(p + offset);
                              return path(std::move(moved));
                          },
                          [&](const Point& p) { return point(p + offset); },
                      },
                      m_value);
}

std::size_t hashValue(const Geometry& geometry)
{
    using geometry_detail::Overloaded;
    const std::size_t seed = geometry.value().index();
    return std::visit(Overloaded{
                          [&](const Geometry::Segment& s) {
                              return hashing::mix(hashing::mix(seed, hashValue(s.from)), hashValue(s.to));
                          },
                          [&](const Rect& r) { return hashing::mix(seed, hashValue(r)); },
                          [&](const std::vector<Point>& points) {
                              std::size_t h = hashing::mix(seed, points.size());
                              for (const Point p : points)
                                  h = hashing::mix(h, hashValue(p));
                              return h;
                          },
                          [&](const Point& p) { return hashing::mix(seed, hashValue(p)); },
                      },
                      geometry.value());
}

nlohmann::json toJson(const Geometry& geometry)
{
    using geometry_detail::kPayloadKey;
    using geometry_detail::Overloaded;
    return std::visit(
        Overloaded{
            [](const Geometry::Segment& s) {
                return nlohmann::json{{"segment", {{"from", toJson(s.from)}, {"to", toJson(s.to)}}}};
            },
            [](const Rect& r) {
                return nlohmann::json{{"rect", {{kPayloadKey, toJson(r)}}}};
            },
            [](const std::vector<Point>& points) {
                nlohmann::json array = nlohmann::json::array();
                for (const Point p : points)
                    array.push_back(toJson(p));
                return nlohmann::json{{"path", {{kPayloadKey, std::move(array)}}}};
            },
            [](const Point& p) {
                return nlohmann::json{{"point", {{kPayloadKey, toJson(p)}}}};
            },
        },
        geometry.value());
}

Decoded<Geometry> geometryFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    namespace detail = geometry_detail;
    auto keyed = coding::decodeKeyedCase(value, detail::kCaseNames, path);
    if (!keyed) return std::unexpected(keyed.error());
    const nlohmann::json& payload = *keyed->value;
    const coding::CodingPath& at = keyed->path;

    if (keyed->name == "segment") {
        auto from = coding::requireKey(payload, "from", at);
        if (!from) return std::unexpected(from.error());
        auto fromPoint = pointFromJson(**from, coding::appending(at, "from"));
        if (!fromPoint) return std::unexpected(fromPoint.error());
        auto to = coding::requireKey(payload, "to", at);
        if (!to) return std::unexpected(to.error());
        auto toPoint = pointFromJson(**to, coding::appending(at, "to"));
        if (!toPoint) return std::unexpected(toPoint.error());
        return Geometry::segment(*fromPoint, *toPoint);
    }

    auto inner = coding::requireKey(payload, detail::kPayloadKey, at);
    if (!inner) return std::unexpected(inner.error());
    const coding::CodingPath innerPath = coding::appending(at, detail::kPayloadKey);
    if (keyed->name == "rect") {
        auto r = rectFromJson(**inner, innerPath);
        if (!r) return std::unexpected(r.error());
        return Geometry::rect(*r);
    }
    if (keyed->name == "path") {
        auto points = detail::pointsFromJson(**inner, innerPath);
        if (!points) return std::unexpected(points.error());
        return Geometry::path(std::move(*points));
    }
    auto p = pointFromJson(**inner, innerPath);
    if (!p) return std::unexpected(p.error());
    return Geometry::point(*p);
}

} // namespace tulvo::annotation
