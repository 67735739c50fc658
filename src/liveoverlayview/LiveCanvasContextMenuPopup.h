#pragma once

// The view's side of a live canvas's context menu: a right click asks the canvas for the menu's
// context, shows the menu (QMenu::exec, so the call returns once the menu has closed), lets the canvas
// carry out the chosen row and tells it the menu closed. Main thread.

class QPoint;
class QWidget;

namespace tulvo {
class LiveAnnotationCanvas;
class Localizer;
} // namespace tulvo

namespace tulvo::liveoverlayview {

// A right click at `viewPoint` in `view`, the widget that shows `canvas` and owns it. Nothing happens
// when the canvas offers no menu there (drawing off, no host, or the host offers none). A view closed
// while the menu is open takes its canvas along: nothing is carried out then.
void openCanvasContextMenu(LiveAnnotationCanvas& canvas, QWidget& view, QPoint viewPoint,
                           const Localizer& texts);

} // namespace tulvo::liveoverlayview
