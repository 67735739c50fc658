#pragma once

// How the element being drawn follows the pointer on every drag, in the annotation editor and in
// live drawing alike: a stroke takes the point, a step badge's or a text's leader follows the
// pointer once it is far enough, any other element is drawn again by its tool from the press, and
// an arrow and the leaders of the kinds the surface bends ease their bend through EditorDraftBend.
// How far a badge's leader must reach is the surface's rule. Main thread only.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationTool.h"
#include "annotation/Coordinates.h"

namespace tulvo::editor {

class EditorDraftBend;

struct DraftShapeRules {
    // A step badge gets a leader once its tip lies this far from the badge's centre (the editor
    // asks for farther than that, live drawing for at least that).
    double badgeLeaderMinLength = 0;
    bool badgeLeaderAtTheLength = true;
};

struct DraftPointer {
    // Where the drag started and where the pointer is now.
    annotation::Point start;
    annotation::Point current;
    // Shift: angles snap and bends stay straight; Alt: boxes grow from the press.
    bool constrained = false;
    bool fromCenter = false;
};

// `draft` reshaped for `pointer`. An element no tool makes is drawn again by `fallbackTool`.
annotation::AnnotationElement reshapedDraft(annotation::AnnotationElement draft, const DraftPointer& pointer,
                                            annotation::AnnotationTool fallbackTool,
                                            const DraftShapeRules& rules, EditorDraftBend& bend);

} // namespace tulvo::editor
