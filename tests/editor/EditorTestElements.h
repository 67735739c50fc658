#pragma once

// Elements for editor tests, each with a fresh id and the default style.

#include "annotation/AnnotationElement.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace tulvo::editor_testing {

inline annotation::AnnotationElement makeElement(annotation::AnnotationKind kind,
                                                 annotation::Geometry geometry)
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), annotation::AnnotationStyle{}};
}

inline annotation::AnnotationElement arrowElement(annotation::Point from, annotation::Point to)
{
    return makeElement(annotation::AnnotationKind::arrow(), annotation::Geometry::segment(from, to));
}

inline annotation::AnnotationElement rectangleElement(const annotation::Rect& box)
{
    return makeElement(annotation::AnnotationKind::rectangle(), annotation::Geometry::rect(box));
}

inline annotation::AnnotationElement mosaicElement(const annotation::Rect& box)
{
    return makeElement(annotation::AnnotationKind::mosaic(), annotation::Geometry::rect(box));
}

inline annotation::AnnotationElement blurElement(const annotation::Rect& box)
{
    return makeElement(annotation::AnnotationKind::blur(), annotation::Geometry::rect(box));
}

inline annotation::AnnotationElement textElement(const QString& text, annotation::Point anchor)
{
    return makeElement(annotation::AnnotationKind::text(text), annotation::Geometry::point(anchor));
}

inline annotation::AnnotationElement watermarkElement(const QString& text, const annotation::Rect& canvas)
{
    return makeElement(annotation::AnnotationKind::watermark(text), annotation::Geometry::rect(canvas));
}

// An arrow bent through two points.
inline annotation::AnnotationElement bentArrowElement()
{
    annotation::AnnotationElement arrow = arrowElement({100, 100}, {300, 100});
    arrow.style.midPoints = std::vector<annotation::Point>{{150, 60}, {250, 140}};
    return arrow;
}

inline std::vector<QUuid> idsOf(const std::vector<annotation::AnnotationElement>& elements)
{
    std::vector<QUuid> ids;
    for (const annotation::AnnotationElement& element : elements)
        ids.push_back(element.id);
    return ids;
}

} // namespace tulvo::editor_testing
