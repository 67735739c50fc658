#pragma once

// Whether the desktop looks dark now: the one question the windows and cards that follow the
// "system" appearance ask. The application answers it (from the desktop's preference, see
// SystemAppearance.h); tests hand in a fixed answer.
//
// Main thread.

namespace tulvo {

class DesktopAppearance {
public:
    virtual ~DesktopAppearance() = default;
    virtual bool systemIsDark() const = 0;
};

} // namespace tulvo
