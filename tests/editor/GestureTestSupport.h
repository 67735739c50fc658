#pragma once

// Putting elements into an editor's document directly, for tests of what gestures do to them.

#include "editor/AnnotationEditorController.h"

namespace tulvo::gesture_testing {

using namespace tulvo::annotation;

// Appends an element on top of the drawing order under a fresh id, which it returns.
inline QUuid addElement(editor::AnnotationEditorController& editor, AnnotationKind kind, Geometry geometry,
                        AnnotationStyle style = {})
{
    const QUuid id = QUuid::createUuid();
    editor.document.modify([&](AnnotationDocument& document) {
        document.elements.push_back({id, std::move(kind), std::move(geometry), std::move(style)});
    });
    return id;
}

} // namespace tulvo::gesture_testing
