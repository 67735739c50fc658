#pragma once

// The titles of the web pages behind links, for the link preview. A title is fetched once per URL
// (concurrent requests for one URL share the fetch), and every non-empty title found is kept for
// the rest of the run; a failed fetch, a page without a title and an empty title are not kept, so
// the next request fetches again. Keys are whole URLs: two URLs that differ in any character are
// different pages. Only http and https URLs are fetched; any other answers none.
//
// The application makes one provider and hands it to the views. Its state and the fetches (see
// BoundedHttpGet for their limits) live on the main thread, where the network access manager works
// from the event loop; reading a page for its title runs on the shared background executor. Answers
// are delivered on the main thread, never on the caller's stack.

#include "core/Lifetime.h"
#include "linkpreview/BoundedHttpGet.h"
#include "linkpreview/LinkSources.h"

#include <QHash>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class LinkPreviewProvider final : public LinkTitleSource {
public:
    struct Options {
        // 10 seconds for the whole fetch, the first 300,000 bytes of the page.
        HttpFetchLimits limits;
        // Which addresses a redirect must not reach unless the fetch began there (default: isLocalAddress).
        AddressClassifier isLocal;
    };

    // Made on the main thread; both services must outlive the provider.
    LinkPreviewProvider(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor);
    LinkPreviewProvider(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                        Options options);
    // On the main thread. Fetches under way are dropped and their callers never answered.
    ~LinkPreviewProvider() override;

    LinkPreviewProvider(const LinkPreviewProvider&) = delete;
    LinkPreviewProvider& operator=(const LinkPreviewProvider&) = delete;

    void title(const QUrl& url, std::function<void(std::optional<QString>)> done) override;

private:
    using Done = std::function<void(std::optional<QString>)>;

    // These run on the main thread.
    void lookUp(const QUrl& url, Done done);
    void fetched(const QString& key, HttpFetchResult result);
    void finish(const QString& key, const std::optional<QString>& title);

    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    Options m_options;
    QHash<QString, QString> m_titles;
    QHash<QString, std::vector<Done>> m_inFlight;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
