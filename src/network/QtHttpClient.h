#pragma once

// The HttpClient of the program, over QtNetwork. The application makes one and hands it (as a
// shared HttpClient) to whatever talks to a web service.
//
// Threads: one network thread of its own, started by the constructor and ended by the destructor,
// owns the network access manager for the whole program; `send` hands the exchange to it and waits
// on the calling thread, which must be neither the GUI thread (by contract) nor the network thread
// (refused as a transport error). Streamed lines are handed to the line handler on the calling
// thread. Destroying the client ends the exchanges still under way with a transport error.
//
// Limits (see Options): no data for `idleTimeout` ends an exchange (QNetworkRequest's transfer
// time-out), and so does `totalTimeout` since the start, measured on the injected clock.

#include "network/HttpClient.h"

#include <chrono>
#include <memory>

namespace tulvo {

class Clock;

class QtHttpClient final : public HttpClient {
public:
    struct Options {
        // A service that stops sending for this long is taken to be gone.
        std::chrono::milliseconds idleTimeout{60'000};
        // No exchange, a streamed one included, may take longer than this in all.
        double totalTimeoutSeconds = 120.0;
    };

    QtHttpClient(std::shared_ptr<const Clock> clock, Options options);
    explicit QtHttpClient(std::shared_ptr<const Clock> clock);
    ~QtHttpClient() override;

    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpLineHandler& onLine,
                                                std::stop_token stop) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tulvo
