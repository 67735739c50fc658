#pragma once

// The pointer, placement and element helpers of the tests of the live canvas's state, gestures,
// drafts, wheel, editing commands and style, over the shared canvas rig (manual clock, counted
// callbacks).

#include "LiveCanvasRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::live_core_test {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::AnnotationStyle;
using annotation::Geometry;
using annotation::Point;
using annotation::Rect;

inline AnnotationElement made(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), style};
}

inline AnnotationElement arrow(Point from, Point to, double lineWidth = 6)
{
    AnnotationStyle style;
    style.lineWidth = lineWidth;
    return made(AnnotationKind::arrow(), Geometry::segment(from, to), style);
}

inline AnnotationElement box(Rect rect)
{
    return made(AnnotationKind::rectangle(), Geometry::rect(rect));
}

class LiveCoreCanvas : public ::testing::Test {
protected:
    LiveAnnotationCanvas& canvas() { return *rig->canvas; }
    const std::vector<AnnotationElement>& elements() { return rig->canvas->document().elements; }
    const LiveAnnotationCanvas::State& state() { return rig->canvas->state(); }

    // Puts the elements on the canvas exactly where given, in order, nothing selected: one undo step.
    std::vector<QUuid> place(std::vector<AnnotationElement> given)
    {
        const std::size_t before = elements().size();
        for (AnnotationElement& element : given)
            element = editor::AnnotationElementClipboard::translated(
                element, {-LiveAnnotationCanvas::kPasteOffset, -LiveAnnotationCanvas::kPasteOffset});
        rig->paste(std::move(given));
        canvas().clearSelection();
        std::vector<QUuid> ids;
        for (std::size_t index = before; index < elements().size(); ++index)
            ids.push_back(elements()[index].id);
        return ids;
    }

    void press(Point at, LiveModifiers modifiers = {}, int clicks = 1)
    {
        canvas().mouseDown({at, modifiers, clicks});
    }
    void dragTo(Point to, LiveModifiers modifiers = {}) { canvas().mouseDragged({to, modifiers, 1}); }
    void release(Point at) { canvas().mouseUp({at, {}, 1}); }
    void drag(Point from, Point to, LiveModifiers modifiers = {})
    {
        press(from, modifiers);
        dragTo(to, modifiers);
        release(to);
    }
    void click(Point at, LiveModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at);
    }
    void wheel(double delta, LiveModifiers modifiers = {}, bool precise = false, Point at = {400, 300})
    {
        canvas().scrollWheel({at, 0, delta, precise, modifiers});
    }

    std::vector<QUuid> order()
    {
        std::vector<QUuid> ids;
        for (const AnnotationElement& element : elements())
            ids.push_back(element.id);
        return ids;
    }
    const AnnotationElement& byID(const QUuid& id) { return *canvas().element(id); }

    static constexpr LiveModifiers kCtrl{.ctrl = true};
    static constexpr LiveModifiers kShift{.shift = true};

    // A fresh canvas for the next case of a table.
    void renew() { rig = std::make_unique<live_canvas_rig::LiveCanvasRig>(); }

    std::unique_ptr<live_canvas_rig::LiveCanvasRig> rig = std::make_unique<live_canvas_rig::LiveCanvasRig>();
};

} // namespace tulvo::live_core_test
