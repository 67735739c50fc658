#pragma once

// The HTTP client as the application has it: libcurl is a module loaded by the first exchange
// (core/ModuleLoader.h), since it maps the LDAP and SASL libraries and theirs on every launch
// otherwise, for the translation engines that few sessions reach.
//
// `ModuleHttpClient` is an HttpClient with CurlHttpClient's contract (CurlHttpClient.h): it loads the
// module and makes its client on the first `send`, then hands every exchange to it. Without the
// module (not installed, or a library of its own missing) every exchange fails as a transport error
// that says so, which the engines show as they show any network failure. Thread-safe.

#include "network/CurlHttpClient.h"

#include <memory>
#include <mutex>

namespace tulvo {

class ModuleLoader;

namespace http_module {

// `const Functions* tulvo_http_client()`: the module's functions, which live as long as the process.
inline constexpr char name[] = "tulvo-http";
inline constexpr char entry[] = "tulvo_http_client";

struct Functions {
    // A new CurlHttpClient; the caller owns it.
    HttpClient* (*makeClient)(std::shared_ptr<const Clock> clock, CurlHttpClient::Options options);
};
using Entry = const Functions* (*)();

} // namespace http_module

class ModuleHttpClient final : public HttpClient {
public:
    // Loads the module through `loader` (the application's, over the executable's folder).
    ModuleHttpClient(std::shared_ptr<ModuleLoader> loader, std::shared_ptr<const Clock> clock,
                     CurlHttpClient::Options options = {});
    ~ModuleHttpClient() override;

    ModuleHttpClient(const ModuleHttpClient&) = delete;
    ModuleHttpClient& operator=(const ModuleHttpClient&) = delete;

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpLineHandler& onLine,
                                                std::stop_token stop) override;

private:
    std::shared_ptr<ModuleLoader> m_loader;
    std::shared_ptr<const Clock> m_clock;
    CurlHttpClient::Options m_options;
    std::once_flag m_made;
    std::unique_ptr<HttpClient> m_client;
};

} // namespace tulvo
