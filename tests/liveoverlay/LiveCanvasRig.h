#pragma once

// A live canvas on a manual clock for the tests of its laser, ink expiry, text, clipboard and
// drawing: the test moves time, counts the canvas's callbacks and builds elements by hand.

#include "annotation/AnnotationElement.h"
#include "editor/AnnotationElementClipboard.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "liveoverlay/LiveAnnotationCanvas.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::live_canvas_rig {

struct LiveCanvasRig {
    explicit LiveCanvasRig(annotation::Size size = {800, 600})
        : clock(std::make_shared<ManualClock>()), queue(std::make_shared<ManualMainQueue>(clock)),
          canvas(std::make_unique<LiveAnnotationCanvas>(size, LiveCanvasServices{queue, clock, &elementClipboard}))
    {
        canvas->isDrawingEnabled = true;
        canvas->onNeedsDisplay = [this](std::optional<annotation::Rect> dirty) { displays.push_back(dirty); };
        canvas->onDocumentChange = [this] { ++documentChanges; };
        canvas->onTextEditingChange = [this] { ++textEditingChanges; };
    }
    ~LiveCanvasRig()
    {
        canvas.reset();
        clock->close();
    }

    // Puts `elements` on the canvas through the element clipboard: they land 16 points right of and
    // below where they are given, selected, as one undo step.
    std::vector<annotation::AnnotationElement> paste(std::vector<annotation::AnnotationElement> elements)
    {
        elementClipboard.copy(std::move(elements), pasteboard);
        const bool pasted = canvas->pasteClipboard(pasteboard);
        EXPECT_TRUE(pasted);
        return canvas->document().elements;
    }

    static annotation::AnnotationElement rectangle(annotation::Rect box, double opacity = 1)
    {
        annotation::AnnotationStyle style;
        style.opacity = opacity;
        return {QUuid::createUuid(), annotation::AnnotationKind::rectangle(), annotation::Geometry::rect(box), style};
    }

    static annotation::AnnotationElement text(const QString& shown, annotation::Point anchor)
    {
        annotation::AnnotationStyle style;
        style.fontSize = 18;
        return {QUuid::createUuid(), annotation::AnnotationKind::text(shown), annotation::Geometry::point(anchor),
                style};
    }

    static annotation::AnnotationElement badge(const QString& label, annotation::Point at)
    {
        annotation::AnnotationStyle style;
        style.fontSize = 18;
        return {QUuid::createUuid(), annotation::AnnotationKind::stepBadge(label), annotation::Geometry::point(at),
                style};
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ManualMainQueue> queue;
    editor::AnnotationElementClipboard elementClipboard;
    FakeEditorClipboard pasteboard;
    std::unique_ptr<LiveAnnotationCanvas> canvas;
    std::vector<std::optional<annotation::Rect>> displays;
    int documentChanges = 0;
    int textEditingChanges = 0;
};

} // namespace tulvo::live_canvas_rig
