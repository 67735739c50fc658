#pragma once

// The rules of a selection of elements, shared by the annotation editor and live drawing: a primary
// element (the one whose handles show and whose style the controls read) and a set of further
// co-selected elements. The functions change the two parts in place, so each owner keeps them in
// its own fields.

#include "annotation/AnnotationElement.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tulvo::editor::ElementSelection {

// The co-selected ids in the set's order, then the primary when set and not among them.
std::vector<QUuid> allIDs(const std::optional<QUuid>& primary, const std::set<QUuid>& co);

// The element leaves the selection; when it was the primary, the first co-selected element takes
// its place.
void deselect(std::optional<QUuid>& primary, std::set<QUuid>& co, const QUuid& id);

// The element becomes the primary; the rest of the group (the former primary too) stays selected.
void makePrimary(std::optional<QUuid>& primary, std::set<QUuid>& co, const QUuid& id);

// What a press on an element did to the selection.
enum class ElementPress {
    // With the additive modifier on a selected element: it left the selection (deselect()).
    deselected,
    // With the modifier, or on an element already selected: it became the primary of the group
    // (makePrimary()).
    madePrimary,
    // Else: it is the whole selection now.
    selectedAlone,
};

// The selection after a press on the element, by the rule both hosts share.
ElementPress press(std::optional<QUuid>& primary, std::set<QUuid>& co, const QUuid& id, bool additive);

// Drops the ids whose element is gone; a lost primary's place goes to the first co-selected element.
void prune(std::optional<QUuid>& primary, std::set<QUuid>& co,
           const std::function<bool(const QUuid&)>& exists);

// A marquee over a selection that was (`basePrimary`, `baseCo`) when it began: that selection plus
// every element the marquee touches (`touched`, in drawing order); the primary stays, or is the
// topmost touched element when there was none.
void applyMarquee(std::optional<QUuid>& primary, std::set<QUuid>& co, const std::optional<QUuid>& basePrimary,
                  const std::set<QUuid>& baseCo, const std::vector<QUuid>& touched);

// Which elements a dragged rectangle (a selection or erase marquee) takes in.
enum class MarqueeHit {
    // The element's visual box shares area with the rectangle (a touching edge is not enough);
    // every kind counts.
    sharedArea,
    // The element's visual box, widened by its rotation, meets the rectangle, on a touching edge
    // too; a watermark, which covers the whole image, never counts.
    touchingEdge,
};

// The ids of the elements the rectangle takes in, in drawing order.
std::vector<QUuid> touchedBy(const std::vector<annotation::AnnotationElement>& elements,
                             const annotation::Rect& rect, MarqueeHit rule);

} // namespace tulvo::editor::ElementSelection
