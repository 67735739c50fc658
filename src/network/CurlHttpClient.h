#pragma once

// The HttpClient of the program, over libcurl. The application makes one and hands it (as a shared
// HttpClient) to whatever talks to a web service.
//
// Threads: an exchange runs on the thread that calls `send` (a worker, never the GUI thread, by
// contract), and so do the line handler's calls; exchanges on several threads run at once, each on a
// transfer of its own. The body is taken from the connection only as fast as the exchange uses it,
// so no more than a socket buffer or so sits in memory beyond what the caller keeps.
//
// Limits (see Options): no data for `idleTimeout` ends an exchange, and so does `totalTimeout` since
// the start, measured on the injected clock. No proxy is used, whatever the environment names.

#include "network/HttpClient.h"

#include <chrono>
#include <memory>

namespace tulvo {

class Clock;

class CurlHttpClient final : public HttpClient {
public:
    struct Options {
        // A service that stops sending for this long is taken to be gone.
        std::chrono::milliseconds idleTimeout{60'000};
        // No exchange, a streamed one included, may take longer than this in all.
        double totalTimeoutSeconds = 120.0;
    };

    CurlHttpClient(std::shared_ptr<const Clock> clock, Options options);
    explicit CurlHttpClient(std::shared_ptr<const Clock> clock);
    ~CurlHttpClient() override;

    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpLineHandler& onLine,
                                                std::stop_token stop) override;

private:
    std::shared_ptr<const Clock> m_clock;
    Options m_options;
};

} // namespace tulvo
