#pragma once

// What the content previews share: the queues, the clock, the language tables and the caches and
// providers that outlive a single view. The application makes each of them once and hands this
// table to the preview pane, which passes it on to the view it shows. Pointers are never owned here.

#include <functional>
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class Localizer;
class MainQueue;
class MediaPlayer;
class SecurityScopedFileAccess;
class UserDefaults;

struct PreviewServices {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<const Clock> clock;
    const Localizer* texts = nullptr;
    UserDefaults* defaults = nullptr;
    // Makes the player of an audio or video preview: each one makes a new player every time it
    // shows. None: those previews play nothing.
    std::function<std::unique_ptr<MediaPlayer>()> makeMediaPlayer;
    // How files that clips name are opened; none: the direct channel's plain access.
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess;
};

} // namespace tulvo
