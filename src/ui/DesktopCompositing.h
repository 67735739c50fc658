#pragma once

// Whether the desktop composites windows now, so that a translucent window shows what lies behind it.
// Asked by the panel's bar and the capture cards each time they show; the application answers from
// the display.

namespace tulvo {

class DesktopCompositing {
public:
    virtual ~DesktopCompositing() = default;
    virtual bool desktopComposites() = 0;
};

} // namespace tulvo
