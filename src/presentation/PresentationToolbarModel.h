#pragma once

// What the presentation toolbar shows: the input mode, tool, colour, backdrop, whether the
// magnifier and any effect are on, whether there is ink to undo, the bar's orientation and the name
// of the shortcut that ends presentation mode. The controller owns one model for the life of the
// program and writes every field but `isVertical`, which the toolbar window writes when it lays
// itself out. Every assignment (equal values too) first tells `willChange`, then assigns, then
// tells `changed`; views redraw on `changed`. Main thread only.

#include "annotation/RGBAColor.h"
#include "core/Observers.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "liveoverlay/LiveTools.h"
#include "presentation/PresentationInputMode.h"

#include <QString>

#include <array>
#include <optional>

namespace tulvo {

class PresentationToolbarModel {
public:
    // The toolbar's colours: the live palette (red, yellow, green, blue, white, black).
    static constexpr const std::array<annotation::RGBAColor, 6>& palette =
        LiveAnnotationToolbarModel::palette;

    PresentationToolbarModel() = default;
    PresentationToolbarModel(const PresentationToolbarModel&) = delete;
    PresentationToolbarModel& operator=(const PresentationToolbarModel&) = delete;

    PresentationInputMode mode() const { return m_mode; }
    annotation::AnnotationTool tool() const { return m_tool; }
    const annotation::RGBAColor& color() const { return m_color; }
    LiveAnnotationBackdrop backdrop() const { return m_backdrop; }
    bool magnifier() const { return m_magnifier; }
    bool effectsOn() const { return m_effectsOn; }
    bool hasInk() const { return m_hasInk; }
    bool isVertical() const { return m_isVertical; }
    const std::optional<QString>& exitHotkey() const { return m_exitHotkey; }

    void setMode(PresentationInputMode mode) { assign(m_mode, mode); }
    void setTool(annotation::AnnotationTool tool) { assign(m_tool, tool); }
    void setColor(const annotation::RGBAColor& color) { assign(m_color, color); }
    void setBackdrop(LiveAnnotationBackdrop backdrop) { assign(m_backdrop, backdrop); }
    void setMagnifier(bool on) { assign(m_magnifier, on); }
    void setEffectsOn(bool on) { assign(m_effectsOn, on); }
    void setHasInk(bool hasInk) { assign(m_hasInk, hasInk); }
    void setVertical(bool vertical) { assign(m_isVertical, vertical); }
    void setExitHotkey(std::optional<QString> hotkey) { assign(m_exitHotkey, std::move(hotkey)); }

    // Before every assignment of any field.
    Observers<> willChange;
    // After every assignment of any field.
    Observers<> changed;

private:
    template <typename T> void assign(T& field, T value)
    {
        willChange.notify();
        field = std::move(value);
        changed.notify();
    }

    PresentationInputMode m_mode = PresentationInputMode::passthrough;
    annotation::AnnotationTool m_tool = annotation::AnnotationTool::freehand;
    annotation::RGBAColor m_color = annotation::colors::red;
    LiveAnnotationBackdrop m_backdrop = LiveAnnotationBackdrop::none;
    bool m_magnifier = false;
    bool m_effectsOn = false;
    bool m_hasInk = false;
    bool m_isVertical = false;
    std::optional<QString> m_exitHotkey;
};

} // namespace tulvo
