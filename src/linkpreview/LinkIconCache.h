#pragma once

// The icons of web sites, by host name, for the link views. A request looks in turn at the icons
// found during this run, the hosts found to have none during this run, the folder of icon files
// (one PNG per host, kept from run to run) and finally the network: the site's home page and the
// icon links it declares (best first: apple-touch icons, then larger declared sizes), three
// conventional paths on the site, and an outside favicon service. The candidates are tried one
// after another; an icon is accepted at 8 × 8 pixels or more and is reduced to 320 pixels on its
// longer side. Hosts are keyed in lower case; concurrent requests for one host share one search.
//
// The application makes one cache and hands it to the views. Its state, the icon files and the
// searches live on a thread of its own (fetches bounded as BoundedHttpGet describes); answers are
// delivered on that thread.

#include "linkpreview/BoundedHttpGet.h"
#include "linkpreview/LinkSources.h"

#include <QThread>

namespace tulvo {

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
        // Which addresses a redirect from a public address must not reach (default: isLocalAddress).
        AddressClassifier isLocal;
    };

    // "<XDG cache folder>/<bundle identifier>/link-icons".
    static QString defaultDirectory();

    LinkIconCache();
    explicit LinkIconCache(Options options);
    // Ends the thread; searches under way are dropped and their callers never answered.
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
    class Worker;
    QString directory_;
    QThread thread_;
    Worker* worker_ = nullptr;
};

} // namespace tulvo
