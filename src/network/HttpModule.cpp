// The HTTP module's entry point (HttpClientModule.h).

#include "network/HttpClientModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::http_module::Functions* tulvo_http_client()
{
    static_assert(std::is_same_v<decltype(&tulvo_http_client), tulvo::http_module::Entry>);
    static constexpr tulvo::http_module::Functions functions{
        .makeClient = [](std::shared_ptr<const tulvo::Clock> clock,
                         tulvo::CurlHttpClient::Options options) -> tulvo::HttpClient* {
            return new tulvo::CurlHttpClient(std::move(clock), options);
        },
    };
    return &functions;
}
