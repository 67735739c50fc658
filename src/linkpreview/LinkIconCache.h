#pragma once

// The icons of web sites, by host name, for the link views. A request looks in turn at the icons
// found during this run, the hosts found to have none during this run, the folder of icon files
// (one PNG per host, kept from run to run) and finally the network: the site's home page and the
// icon links it declares (best first: apple-touch icons, then larger declared sizes), three
// conventional paths on the site, and an outside favicon service. The candidates are tried one
// after another; an icon is accepted at 8 × 8 pixels or more and is reduced to 320 pixels on its
// longer side. Hosts are keyed in lower case; concurrent requests for one host share one search.
//
// The application makes one cache and hands it to the views. Its state and the fetches (bounded as
// BoundedHttpGet describes) live on the main thread, where the network access manager works from the
// event loop; reading and writing icon files, reading home pages for their icon links and decoding
// images run on the shared background executor. Answers are delivered on the main thread, never on
// the caller's stack.

#include "core/Lifetime.h"
#include "linkpreview/BoundedHttpGet.h"
#include "linkpreview/LinkSources.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class LinkIconCache final : public LinkIconSource {
public:
    struct Options {
        // The folder of icon files, made when the cache is; empty: defaultDirectory().
        QString directory;
        // Where the outside favicon service answers: the host's icon is asked for at this address
        // followed by "<host>.ico". Empty: the service is not asked.
        QUrl faviconService = QUrl(QStringLiteral("https://icons.duckduckgo.com/ip3/"));
        // How the site itself is reached: always https on its default port; tests point these at
        // their loopback server.
        QString siteScheme = QStringLiteral("https");
        int sitePort = -1;
        // Each request (home page or icon) is limited on its own.
        HttpFetchLimits limits{std::chrono::milliseconds(8'000), 300'000, 5, true};
        // Which addresses a redirect must not reach unless the fetch began there (default: isLocalAddress).
        AddressClassifier isLocal;
    };

    // "<XDG cache folder>/<bundle identifier>/link-icons".
    static QString defaultDirectory();

    // Made on the main thread; both services must outlive the cache.
    LinkIconCache(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor);
    LinkIconCache(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                  Options options);
    // On the main thread. Searches under way are dropped and their callers never answered.
    ~LinkIconCache() override;

    LinkIconCache(const LinkIconCache&) = delete;
    LinkIconCache& operator=(const LinkIconCache&) = delete;

    void icon(const QString& host, std::function<void(std::optional<QImage>)> done) override;

    // The icon file of a host key inside the folder.
    QString filePath(const QString& key) const;

    // An icon from the bytes of an image file: decoded within a bounded size (the largest image of a
    // multi-image file such as ICO), refused below 8 × 8, reduced to at most 320 pixels.
    static std::optional<QImage> decodeIcon(const QByteArray& bytes);

private:
    using Done = std::function<void(std::optional<QImage>)>;
    class Search;

    // These run on the main thread.
    void lookUp(const QString& host, Done done);
    void startSearch(const QString& key);
    void found(const QString& key, const std::optional<QImage>& icon);
    void answer(const QString& key, const std::optional<QImage>& icon);
    // Runs `work` on the executor and hands what it returns to `then` on the main thread, unless
    // the cache has gone by then.
    template <typename Result, typename Work, typename Then> void offMainThread(Work work, Then then);

    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    Options m_options;
    QString m_directory;
    QHash<QString, QImage> m_memory;
    QSet<QString> m_missing;
    QHash<QString, std::vector<Done>> m_inFlight;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
