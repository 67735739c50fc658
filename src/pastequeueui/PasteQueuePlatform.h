#pragma once

// What the paste queue opens from the desktop and asks of it: the catcher of the paste key, and
// keeping the queue's list on every workspace. The desktop's services bundle implements it.
//
// Main thread.

#include "pastequeueui/PasteQueueHUD.h"

#include <memory>

namespace tulvo {

class Clock;
class MainQueue;
class PasteKeyGrabbing;

class PasteQueuePlatform : public AllDesktopsShowing {
public:
    // Catching the paste key before the application in front sees it; it recognises the keys the
    // bundle's poster posts. None where the desktop cannot.
    virtual std::unique_ptr<PasteKeyGrabbing> makePasteKeyGrabbing(std::shared_ptr<MainQueue> mainQueue,
                                                                   std::shared_ptr<const Clock> clock)
    {
        (void)mainQueue;
        (void)clock;
        return nullptr;
    }
};

} // namespace tulvo
