#pragma once

// The program's look now (the appearance setting over the desktop's dark or light preference), for
// the windows that are made long after the application started and want to look like the panel.
// The application answers. Main thread.

#include "ui/PanelTheme.h"

namespace tulvo {

class ThemeReading {
public:
    virtual ~ThemeReading() = default;
    virtual PanelTheme currentTheme() const = 0;
};

} // namespace tulvo
