#include "linkpreview/LinkPreviewProvider.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "linkpreview/LinkPageScan.h"

#include <QNetworkAccessManager>

namespace tulvo {

LinkPreviewProvider::LinkPreviewProvider(std::shared_ptr<MainQueue> mainQueue,
                                         std::shared_ptr<BackgroundExecutor> executor)
    : LinkPreviewProvider(std::move(mainQueue), std::move(executor), Options{})
{
}

LinkPreviewProvider::LinkPreviewProvider(std::shared_ptr<MainQueue> mainQueue,
                                         std::shared_ptr<BackgroundExecutor> executor, Options options)
    : m_mainQueue(std::move(mainQueue)), m_executor(std::move(executor)), m_options(std::move(options))
{
}

// The lifetime ends first, so no answer reaches the provider once it is going; the fetches go with
// their manager.
LinkPreviewProvider::~LinkPreviewProvider() = default;

void LinkPreviewProvider::title(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    m_mainQueue->async(m_lifetime,
                       [this, url, done = std::move(done)]() mutable { lookUp(url, std::move(done)); });
}

void LinkPreviewProvider::lookUp(const QUrl& url, Done done)
{
    if (!isWebURL(url) || url.host().isEmpty()) return done(std::nullopt);
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto stored = m_titles.constFind(key); stored != m_titles.cend()) return done(*stored);
    if (const auto running = m_inFlight.find(key); running != m_inFlight.end()) {
        running->push_back(std::move(done));
        return;
    }
    m_inFlight[key].push_back(std::move(done));
    if (!m_manager) m_manager = BoundedHttpGet::makeManager();
    // The fetch is a child of the manager, so it never answers once the provider is gone.
    BoundedHttpGet::start(*m_manager, *m_mainQueue, url, m_options.limits, m_options.isLocal,
                          [this, key](HttpFetchResult result) { fetched(key, std::move(result)); });
}

void LinkPreviewProvider::fetched(const QString& key, HttpFetchResult result)
{
    if (!result.ok || result.status < 200 || result.status >= 300) return finish(key, std::nullopt);
    // Reading the page (up to the size limit) is no work for the main thread. The read holds only
    // the page; the way back is bound to the provider.
    auto found = onMainThread<std::optional<QString>>(
        m_mainQueue, m_lifetime, [this, key](const std::optional<QString>& title) { finish(key, title); });
    m_executor->post([body = std::move(result.body), contentType = std::move(result.contentType),
                      found = std::move(found)] { found(LinkPageScan::pageTitle(body, contentType)); });
}

void LinkPreviewProvider::finish(const QString& key, const std::optional<QString>& title)
{
    const std::vector<Done> waiting = m_inFlight.take(key);
    if (title && !title->isEmpty()) m_titles.insert(key, *title);
    for (const auto& done : waiting)
        done(title);
}

} // namespace tulvo
