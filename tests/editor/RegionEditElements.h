#pragma once

// Small elements for the tests of the marquee, region changes, inline edits and scroll steps, made
// with the default style unless a test changes it.

#include "annotation/AnnotationElement.h"
#include "annotation/TranslatedBlock.h"
#include "editor/AnnotationEditorController.h"

#include <QUuid>

#include <algorithm>
#include <optional>
#include <vector>

namespace tulvo::region_edit_elements {

using namespace tulvo::annotation;

inline AnnotationElement make(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

inline AnnotationElement rectangle(Rect box)
{
    return make(AnnotationKind::rectangle(), Geometry::rect(box));
}

inline AnnotationElement arrow(Point from, Point to, double width = 8)
{
    AnnotationStyle style;
    style.lineWidth = width;
    return make(AnnotationKind::arrow(), Geometry::segment(from, to), style);
}

inline AnnotationElement text(const QString& shown, Point anchor, double fontSize = 40)
{
    AnnotationStyle style;
    style.fontSize = fontSize;
    return make(AnnotationKind::text(shown), Geometry::point(anchor), style);
}

inline AnnotationElement badge(const QString& label, Point center = {50, 50}, double fontSize = 32)
{
    AnnotationStyle style;
    style.fontSize = fontSize;
    return make(AnnotationKind::stepBadge(label), Geometry::point(center), style);
}

inline AnnotationElement watermark(const QString& shown, Rect bounds)
{
    return make(AnnotationKind::watermark(shown), Geometry::rect(bounds));
}

inline AnnotationElement translated(double fontSize)
{
    TranslatedBlock block;
    block.source = QStringLiteral("Hallo");
    block.target = QStringLiteral("Hello");
    block.targetLanguage = QStringLiteral("en");
    AnnotationStyle style;
    style.fontSize = fontSize;
    return make(AnnotationKind::translatedText(block), Geometry::rect(Rect(10, 10, 200, 60)), style);
}

// Puts the elements into the editor's document as they are (no undo step, no redraw).
inline void load(editor::AnnotationEditorController& editor, const std::vector<AnnotationElement>& elements)
{
    editor.document.modify([&](AnnotationDocument& document) { document.elements = elements; });
}

inline std::optional<AnnotationElement> find(const editor::AnnotationEditorController& editor,
                                             const QUuid& id)
{
    const auto& elements = editor.document->elements;
    const auto found = std::find_if(elements.begin(), elements.end(),
                                    [&](const AnnotationElement& element) { return element.id == id; });
    if (found == elements.end()) return std::nullopt;
    return *found;
}

// Undoes everything there is to undo and says how many steps that was.
inline int undoAll(editor::AnnotationEditorController& editor)
{
    int steps = 0;
    while (editor.canUndo && steps < 1000) {
        editor.performUndo();
        ++steps;
    }
    return steps;
}

} // namespace tulvo::region_edit_elements
