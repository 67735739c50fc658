#pragma once

// The commands on a selection of elements that the annotation editor and live drawing both offer:
// the drawing order, duplicate, delete and the arrow-key move. Each works on a document's element
// list and leaves undo, redraw and the selection's new state to its host; where the two hosts
// behave differently, the host names its rule.

#include "annotation/AnnotationElement.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace tulvo::editor::SelectionCommands {

// How Bring Forward, Send Backward, Bring to Front and Send to Back move a selection.
enum class LayerOrder {
    // Every selected element moves as one block, keeping its order within the block: one step
    // past the nearest unselected element above or below it, or to the very top or bottom.
    wholeSelectionAsBlock,
    // Only the primary moves, and never across the boundary between the region effects (mosaic,
    // blur, magnifier), which stay below, and the other elements.
    primaryKeepingEffectsBelow,
};

// Which elements Duplicate copies.
enum class DuplicateScope { selection, primary };

// Where a duplicated callout's leader points.
enum class CopiedLeader {
    // The tip (and the leader's bends) move with the copy.
    movesAlong,
    // The copy's leader points at the same target as the original's.
    keepsItsTarget,
};

// Where a new element goes in the drawing order.
enum class Placement {
    onTop,
    // On top, except that a region effect goes right above the topmost effect.
    effectsStayBelow,
};

// Changes the drawing order of the selection (`primary` and `selected`, every id of the selection);
// true when the order changed.
bool changeLayer(std::vector<annotation::AnnotationElement>& elements, const std::optional<QUuid>& primary,
                 const std::vector<QUuid>& selected, bool forward, bool toEdge, LayerOrder rule);

// Adds `element` to the drawing order.
void insert(std::vector<annotation::AnnotationElement>& elements,
            const annotation::AnnotationElement& element, Placement placement);

// Adds copies of the chosen elements `offset` away, bend points along, each with a new id. Returns the
// copies' ids in the selection's order (`selected`, whose last id is the primary), so the last one is the
// primary's copy; empty when none of the chosen elements exists.
std::vector<QUuid> duplicate(std::vector<annotation::AnnotationElement>& elements,
                             const std::optional<QUuid>& primary, const std::vector<QUuid>& selected,
                             DuplicateScope scope, CopiedLeader leader, Placement placement,
                             annotation::Size offset);

// Removes the elements with these ids; true when any was there.
bool erase(std::vector<annotation::AnnotationElement>& elements, const std::vector<QUuid>& ids);

// Moves one element by `by` as an arrow key does, on a canvas of `canvas` pixels: the bend points of
// a stroke go along while a callout's leader tip stays where it points, and a watermark shifts its
// pattern within the canvas instead.
void nudge(annotation::AnnotationElement& element, annotation::Point by, annotation::Size canvas);

// A watermark's pattern offset, kept within half the canvas either way.
annotation::Size clampWatermarkOffset(annotation::Size offset, annotation::Size canvas);

} // namespace tulvo::editor::SelectionCommands
