#pragma once

// The selecting marquee of every drawing surface: a rectangle dragged from a press on empty canvas
// with the selection modifier held, which adds every element it takes in to the selection as it was
// when the drag began (the primary stays, or is the topmost element taken in when there was none).
// It works through an editing host, so the annotation editor and live drawing select alike; which
// elements a rectangle takes in is the surface's rule. Main thread only.

#include "annotation/Coordinates.h"
#include "editor/ElementSelection.h"

#include <QUuid>

#include <optional>
#include <set>

namespace tulvo::editor {

class EditingHost;

class EditorMarquee {
public:
    EditorMarquee(EditingHost& host, ElementSelection::MarqueeHit rule);

    // Starts a marquee at `at` over the host's selection as it is now.
    void begin(annotation::Point at);
    bool isActive() const { return m_start.has_value(); }
    // The rectangle dragged so far; none before the first drag step and after the end.
    std::optional<annotation::Rect> rect() const { return m_rect; }
    // Spans the marquee from its start to `to` and selects what it takes in; false while no marquee
    // is under way.
    bool dragTo(annotation::Point to);
    // Selects what `rect` takes in over the selection the marquee began with; nothing while no
    // marquee is under way.
    void apply(const annotation::Rect& rect);
    // Ends the marquee; the selection stays as it made it.
    void end();

private:
    struct Baseline {
        std::optional<QUuid> primary;
        std::set<QUuid> co;
    };

    EditingHost& m_host;
    ElementSelection::MarqueeHit m_rule;
    std::optional<annotation::Point> m_start;
    std::optional<Baseline> m_baseline;
    std::optional<annotation::Rect> m_rect;
};

} // namespace tulvo::editor
