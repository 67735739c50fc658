#pragma once

// What the pins need of the desktop: the watcher that finds a fully transparent pin again, and the
// live pages of link pins.
//
// Main thread.

#include <memory>

namespace tulvo {

class LoadedWebPages;
class MainQueue;
class PinRevealInputWatching;

class PinsDesktop {
public:
    virtual ~PinsDesktop() = default;

    // Ctrl and the pointer's motion whoever has the focus, which finds a fully transparent pin again;
    // reports come back through `mainQueue`. None where the desktop cannot tell them.
    virtual std::shared_ptr<PinRevealInputWatching> makePinRevealInput(std::shared_ptr<MainQueue> mainQueue)
    {
        (void)mainQueue;
        return nullptr;
    }
    // The live pages of link pins, loaded on first use; none: link pins show cards.
    virtual std::shared_ptr<LoadedWebPages> webPages() { return nullptr; }

protected:
    PinsDesktop() = default;
    PinsDesktop(const PinsDesktop&) = default;
    PinsDesktop& operator=(const PinsDesktop&) = default;
};

} // namespace tulvo
