#pragma once

// What a live drawing toolbar edits: the current tool, colour and backdrop, each published on every
// assignment (equal values too), with one notice before any of the three changes. The model enforces
// nothing: any tool and any colour are taken. Main thread only.

#include "annotation/RGBAColor.h"
#include "core/Observers.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveTools.h"

#include <array>

namespace tulvo {

class LiveAnnotationToolbarModel {
public:
    // The toolbar's colours and the context menu's colour strip: red, yellow, green, blue, white,
    // black.
    static constexpr const std::array<annotation::RGBAColor, 6>& palette = annotation::colors::all;

    // The palette colour after `color` (before it when `backward`), wrapping around; a colour that is
    // not in the palette (all four components compared) gives red either way.
    static annotation::RGBAColor cycledColor(const annotation::RGBAColor& color, bool backward);

    LiveAnnotationToolbarModel() = default;
    LiveAnnotationToolbarModel(const LiveAnnotationToolbarModel&) = delete;
    LiveAnnotationToolbarModel& operator=(const LiveAnnotationToolbarModel&) = delete;

    annotation::AnnotationTool tool() const { return m_tool; }
    const annotation::RGBAColor& color() const { return m_color; }
    LiveAnnotationBackdrop backdrop() const { return m_backdrop; }

    // Each tells `willChange`, assigns, then tells its own observers the new value.
    void setTool(annotation::AnnotationTool tool);
    void setColor(const annotation::RGBAColor& color);
    void setBackdrop(LiveAnnotationBackdrop backdrop);

    // Before every assignment of any of the three.
    Observers<> willChange;
    Observers<annotation::AnnotationTool> toolChanges;
    Observers<annotation::RGBAColor> colorChanges;
    Observers<LiveAnnotationBackdrop> backdropChanges;

private:
    annotation::AnnotationTool m_tool = annotation::AnnotationTool::freehand;
    annotation::RGBAColor m_color = annotation::colors::red;
    LiveAnnotationBackdrop m_backdrop = LiveAnnotationBackdrop::none;
};

} // namespace tulvo
