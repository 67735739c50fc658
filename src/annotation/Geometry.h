#pragma once

// The shape of one annotation element, in the base image's pixels: a segment (arrows, lines), a
// rectangle (shapes, effect regions, images, the watermark canvas), a path of points (freehand and
// highlighter strokes) or an anchor point (texts and step badges).
//
// A rectangle keeps the sign of its size as stored; every reader standardizes it, and two rectangle
// geometries are equal when their standardized areas are.
//
// JSON: one object with one key naming the case: {"segment": {"from": [x, y], "to": [x, y]}},
// {"rect": {"_0": [[x, y], [w, h]]}}, {"path": {"_0": [[x, y], ...]}}, {"point": {"_0": [x, y]}}.

#include "annotation/Coordinates.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <variant>
#include <vector>

namespace tulvo::annotation {

class Geometry {
public:
    struct Segment {
        Point from;
        Point to;
        bool operator==(const Segment&) const = default;
    };
    // The cases in their declared order: segment, rect, path, point.
    using Value = std::variant<Segment, Rect, std::vector<Point>, Point>;
    enum class Case { segment, rect, path, point };

    static Geometry segment(Point from, Point to) { return Geometry(Segment{from, to}); }
    static Geometry rect(const Rect& box) { return Geometry(box); }
    static Geometry path(std::vector<Point> points) { return Geometry(std::move(points)); }
    static Geometry point(Point anchor) { return Geometry(anchor); }

    Case kind() const { return static_cast<Case>(m_value.index()); }
    const Value& value() const { return m_value; }
    // The case's values, or null for another case.
    const Segment* asSegment() const { return std::get_if<Segment>(&m_value); }
    const Rect* asRect() const { return std::get_if<Rect>(&m_value); }
    const std::vector<Point>* asPath() const { return std::get_if<std::vector<Point>>(&m_value); }
    const Point* asPoint() const { return std::get_if<Point>(&m_value); }

    // The axis-aligned box: the zero rectangle for an empty path, a zero-size box at a point.
    Rect boundingBox() const;
    // Moved by the offset, taken as a vector (dx, dy); a path keeps its points' count and order.
    Geometry translated(Point offset) const;

    bool operator==(const Geometry&) const = default;

private:
    explicit Geometry(Value value) : m_value(std::move(value)) {}

    Value m_value;
};

std::size_t hashValue(const Geometry& geometry);

nlohmann::json toJson(const Geometry& geometry);
Decoded<Geometry> geometryFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation
