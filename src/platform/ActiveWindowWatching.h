#pragma once

// Tells when the desktop's active window changes (another application came to the front, or
// another window of the same one). Who is in front then is asked of the workspace. The callback
// runs on the main thread; none arrives after stop() or destruction. Main thread.

#include <functional>

namespace tulvo {

class ActiveWindowWatching {
public:
    virtual ~ActiveWindowWatching() = default;

    // Starts reporting changes; false when the desktop cannot tell. Starting again replaces the
    // callback.
    virtual bool start(std::function<void()> onChange) = 0;
    virtual void stop() = 0;

protected:
    ActiveWindowWatching() = default;
    ActiveWindowWatching(const ActiveWindowWatching&) = default;
    ActiveWindowWatching& operator=(const ActiveWindowWatching&) = default;
};

} // namespace tulvo
