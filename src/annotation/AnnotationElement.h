#pragma once

// One annotation on a document: what it is, where it is (in the base image's pixels) and how it
// looks, under an id that no edit changes. Every creator passes a fresh random id; selection, undo
// and drawing refer to elements by it.
//
// JSON: {"id": "<UPPER-CASE UUID>", "kind": ..., "geometry": ..., "style": ...}, all required.

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationStyle.h"
#include "annotation/Geometry.h"

#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

namespace tulvo::annotation {

struct AnnotationElement {
    QUuid id;
    AnnotationKind kind;
    Geometry geometry;
    AnnotationStyle style;

    // The dash of a dashed stroke whose style gives none.
    double defaultDashLength() const;
    // How much wider than usual this element's dash gaps are.
    double dashGapScale() const;

    // Every field, so an edit of any one shows as a change (undo records only real changes).
    bool operator==(const AnnotationElement&) const = default;
};

std::size_t hashValue(const AnnotationElement& element);

nlohmann::json toJson(const AnnotationElement& element);
Decoded<AnnotationElement> elementFromJson(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation
