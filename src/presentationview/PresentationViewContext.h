#pragma once

// What the windows of presentation mode share, made once by the application: what every window of
// live drawing shares (the texts, the toolbars' tooltip bubble, the look, whether the desktop
// composites, the sharing type, the canvases' services and the screen picture behind the ink), and
// the screen reading the magnifier uses.

#include "livedrawingview/LiveDrawingViewContext.h"

namespace tulvo {
class ScreenFrameSource;
}

namespace tulvo::presentationview {

struct PresentationViewContext : livedrawingview::LiveDrawingViewContext {
    // Where the magnifier reads the display; null leaves the lens empty. The main queue brings its
    // frames from the reading thread to the main thread.
    ScreenFrameSource* frames = nullptr;
};

} // namespace tulvo::presentationview
