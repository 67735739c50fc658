#include "network/HttpClientModule.h"

#include "core/ModuleLoader.h"

namespace tulvo {

ModuleHttpClient::ModuleHttpClient(std::shared_ptr<ModuleLoader> loader, std::shared_ptr<const Clock> clock,
                                   CurlHttpClient::Options options)
    : m_loader(std::move(loader)), m_clock(std::move(clock)), m_options(options)
{
}

ModuleHttpClient::~ModuleHttpClient() = default;

std::expected<HttpResponse, HttpError> ModuleHttpClient::send(const HttpRequest& request,
                                                              const HttpLineHandler& onLine, std::stop_token stop)
{
    std::call_once(m_made, [this] {
        const auto entry =
            m_loader->resolveAs<http_module::Entry>(QString::fromLatin1(http_module::name), http_module::entry);
        if (entry) m_client.reset((*entry)()->makeClient(m_clock, m_options));
    });
    if (!m_client) {
        return std::unexpected(HttpError{
            HttpError::Kind::transport,
            QStringLiteral("The program's HTTP module (lib%1.so) could not be loaded.").arg(http_module::name)});
    }
    return m_client->send(request, onLine, std::move(stop));
}

} // namespace tulvo
