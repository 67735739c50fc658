#pragma once

// What every live drawing host offers on its toolbar and in its canvas's context menu, whatever else
// it has: the tools, the colours, undo, clearing the ink, the backdrop and the effects. A host
// implements the controls once; the toolbar's buttons and the menu's picks are bound to them here.
// Main thread only.

#include "annotation/RGBAColor.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveTools.h"

#include <functional>

namespace tulvo {

class Lifetime;
struct LiveContextMenuAction;

// What the buttons of a live drawing toolbar do.
struct LiveDrawingToolbarActions {
    std::function<void(annotation::AnnotationTool)> selectTool;
    std::function<void(const annotation::RGBAColor&)> selectColor;
    std::function<void()> undo;
    // Clears all ink (a double click on the eraser).
    std::function<void()> clear;
    std::function<void()> cycleBackdrop;
};

class LiveDrawingControls {
public:
    virtual ~LiveDrawingControls() = default;

    virtual void selectTool(annotation::AnnotationTool tool) = 0;
    virtual void selectColor(const annotation::RGBAColor& color) = 0;
    virtual void undo() = 0;
    // Clears the ink and goes back to the tool used before the eraser.
    virtual void clearAll() = 0;
    // The next backdrop of the toolbar's button.
    virtual void cycleBackdrop() = 0;
    virtual void setBackdrop(LiveAnnotationBackdrop backdrop) = 0;
    // An effect row of the context menu (its id), from the menu or its key.
    virtual void toggleEffectItem(int id) = 0;

    // The toolbar's buttons, doing nothing once `lifetime` has ended.
    LiveDrawingToolbarActions toolbarActions(const Lifetime& lifetime);
    // Carries out a colour, tool, backdrop or effect picked in the context menu; false for any other
    // action, which is the host's own.
    bool performPick(const LiveContextMenuAction& action);

protected:
    LiveDrawingControls() = default;
    LiveDrawingControls(const LiveDrawingControls&) = default;
    LiveDrawingControls& operator=(const LiveDrawingControls&) = default;
};

} // namespace tulvo
