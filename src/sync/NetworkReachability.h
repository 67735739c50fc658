#pragma once

// Whether this computer can reach a network at all, as the desktop's network service sees it. The
// sync engine follows it to sync at once when the network comes back after it was gone.
//
// The handler is called on whatever thread the implementation reports on; it must return quickly and
// touch nothing but a queue. After stopMonitoring() returns no handler call starts.

#include <functional>

namespace tulvo {

class NetworkReachability {
public:
    // True while a network is usable.
    using Handler = std::function<void(bool usable)>;

    virtual ~NetworkReachability() = default;

    // Reports the current state soon when it is known, then every change, until stopped. Replaces the
    // handler of an earlier start. Any thread.
    virtual void startMonitoring(Handler handler) = 0;
    // Any thread.
    virtual void stopMonitoring() = 0;

protected:
    NetworkReachability() = default;
    NetworkReachability(const NetworkReachability&) = default;
    NetworkReachability& operator=(const NetworkReachability&) = default;
};

} // namespace tulvo
