#pragma once

// What the content previews share: the queues, the clock, the language tables and the caches and
// providers that outlive a single view. The application makes each of them once and hands this
// table to the preview pane, which passes it on to the view it shows. Pointers are never owned here.

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class GeneralPasteboard;
class LiveTextImageSupport;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class UserDefaults;

struct PreviewServices {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<const Clock> clock;
    const Localizer* texts = nullptr;
    UserDefaults* defaults = nullptr;
    // Live Text over shown images; none (or no engine): no text selection on images.
    std::shared_ptr<const LiveTextImageSupport> liveText;
    // Where Live Text copies selected text, and the ledger of the program's own writes; none: no Copy.
    GeneralPasteboard* pasteboard = nullptr;
    OwnPasteboardLedger* ownPasteboardWrites = nullptr;
};

} // namespace tulvo
