#pragma once

// An editor with elements of any kind placed in its document, for the style controls' tests: the
// tests pick the tool and the selection by hand and read the elements straight from the document.

#include "EditorFixture.h"

#include <QByteArray>
#include <QUuid>

#include <algorithm>

namespace tulvo::editor_testing::style_support {

using Case = AnnotationKind::Case;

inline AnnotationKind kindOf(Case kind)
{
    switch (kind) {
    case Case::arrow: return AnnotationKind::arrow();
    case Case::line: return AnnotationKind::line();
    case Case::rectangle: return AnnotationKind::rectangle();
    case Case::ellipse: return AnnotationKind::ellipse();
    case Case::freehand: return AnnotationKind::freehand();
    case Case::highlighter: return AnnotationKind::highlighter();
    case Case::text: return AnnotationKind::text(QStringLiteral("Note"));
    case Case::stepBadge: return AnnotationKind::stepBadge(QStringLiteral("1"));
    case Case::watermark: return AnnotationKind::watermark(QStringLiteral("DRAFT"));
    case Case::mosaic: return AnnotationKind::mosaic();
    case Case::blur: return AnnotationKind::blur();
    case Case::magnifier: return AnnotationKind::magnifier();
    case Case::spotlight: return AnnotationKind::spotlight();
    case Case::image:
        return AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray("png"), 20, 10));
    case Case::translatedText: {
        TranslatedBlock block;
        block.source = QStringLiteral("Hallo");
        block.target = QStringLiteral("Hello");
        block.targetLanguage = QStringLiteral("en");
        return AnnotationKind::translatedText(block);
    }
    }
    return AnnotationKind::arrow();
}

// The geometry the editor's creators pair with each kind.
inline Geometry geometryOf(Case kind)
{
    switch (kind) {
    case Case::arrow:
    case Case::line: return Geometry::segment({100, 100}, {300, 220});
    case Case::freehand:
    case Case::highlighter: return Geometry::path({{100, 100}, {150, 130}, {220, 160}});
    case Case::text:
    case Case::stepBadge: return Geometry::point({200, 200});
    default: return Geometry::rect(Rect(100, 100, 240, 160));
    }
}

inline AnnotationElement makeElement(Case kind, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), kindOf(kind), geometryOf(kind), std::move(style)};
}

class StyleFixture : public EditorFixture {
protected:
    // Places an element on top of the document (no undo step, no redraw) and returns its id.
    QUuid add(Case kind, AnnotationStyle style = {})
    {
        const AnnotationElement element = makeElement(kind, std::move(style));
        controller().document.modify(
            [&](AnnotationDocument& document) { document.elements.push_back(element); });
        return element.id;
    }

    // The element as the document holds it now.
    const AnnotationElement& stored(const QUuid& id)
    {
        const auto& elements = controller().document->elements;
        const auto found = std::ranges::find_if(
            elements, [&](const AnnotationElement& element) { return element.id == id; });
        if (found == elements.end()) {
            ADD_FAILURE() << "no element " << id.toString().toStdString();
            static const AnnotationElement none = makeElement(Case::arrow);
            return none;
        }
        return *found;
    }
    const AnnotationStyle& styleOf(const QUuid& id) { return stored(id).style; }

    // Makes `tool` active and then `id` (if any) the primary selection, with no further selection.
    void choose(AnnotationTool tool, std::optional<QUuid> id = std::nullopt)
    {
        controller().setTool(tool);
        controller().selectedID = id;
        controller().coSelectedIDs = std::set<QUuid>{};
    }

    // What the editor wrote to the stored defaults (the built-in defaults when nothing was written).
    editor::AnnotationStyleStore storedDefaults() { return loadedStyle(); }
    bool defaultsWritten() { return defaults.objectForKey(kStyleKey).has_value(); }
};

} // namespace tulvo::editor_testing::style_support
