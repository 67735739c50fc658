#pragma once

// The network as the desktop's network service reports it, through QNetworkInformation (the
// NetworkManager backend on most desktops). Any network counts as usable, a local one too: the sync
// server may well be in the same building. Where no backend can tell (no network service), nothing
// is ever reported, and sync relies on its poll and on what the server says.
//
// Made on the main thread, whose event loop brings the service's changes; the handler is called
// there. The service is first asked when monitoring first starts (loading the backend talks to it),
// not when the object is made at launch. startMonitoring and stopMonitoring may be called from any
// thread.

#include "sync/NetworkReachability.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class QtNetworkReachability final : public QObject, public NetworkReachability {
public:
    explicit QtNetworkReachability(QObject* parent = nullptr);
    ~QtNetworkReachability() override;

    QtNetworkReachability(const QtNetworkReachability&) = delete;
    QtNetworkReachability& operator=(const QtNetworkReachability&) = delete;

    void startMonitoring(Handler handler) override;
    void stopMonitoring() override;

private:
    // On the object's thread: loads the backend and reports what it says now.
    void loadBackend();
    void changed(std::optional<bool> usable);

    mutable std::mutex m_mutex;
    Handler m_handler;
    std::optional<bool> m_usable; // none while the backend cannot tell
    bool m_loadAsked = false;
};

} // namespace tulvo
