#pragma once

// What the content previews share: the queues, the clock, the language tables and the caches and
// providers that outlive a single view. The application makes each of them once and hands this
// table to the preview pane, which passes it on to the view it shows. Pointers are never owned here.

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class Localizer;
class MainQueue;
class UserDefaults;

struct PreviewServices {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<const Clock> clock;
    const Localizer* texts = nullptr;
    UserDefaults* defaults = nullptr;
};

} // namespace tulvo
