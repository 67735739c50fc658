#pragma once

// What the pointer and keystroke effects read of the desktop: where the pointer is and what it
// clicks, the menus that are open, and the keys typed. The desktop's pointer effects offer them to
// every session that shows the effects (presentation mode, screen recordings).
//
// Main thread.

namespace tulvo {

class PresentationDesktop;
class PresentationKeyDisplaySource;
class PresentationMenus;

class PointerEffectParts {
public:
    virtual ~PointerEffectParts() = default;

    virtual PresentationDesktop& desktop() = 0;
    virtual PresentationMenus& menus() = 0;
    virtual PresentationKeyDisplaySource& keys() = 0;

protected:
    PointerEffectParts() = default;
    PointerEffectParts(const PointerEffectParts&) = default;
    PointerEffectParts& operator=(const PointerEffectParts&) = default;
};

} // namespace tulvo
