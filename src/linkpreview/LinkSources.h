#pragma once

// What the link views ask for: a page's title and a site's icon. LinkPreviewProvider and
// LinkIconCache answer over the network; view tests answer by hand.
//
// Both may be called from any thread. The answer comes exactly once, on a thread of the source's
// choosing (never the caller's stack): hop to the main thread with onMainThread(...).

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tulvo {

class LinkTitleSource {
public:
    virtual ~LinkTitleSource() = default;
    // The page title, possibly empty, or none when it could not be found.
    virtual void title(const QUrl& url, std::function<void(std::optional<QString>)> done) = 0;

protected:
    LinkTitleSource() = default;
    LinkTitleSource(const LinkTitleSource&) = default;
    LinkTitleSource& operator=(const LinkTitleSource&) = default;
};

class LinkIconSource {
public:
    virtual ~LinkIconSource() = default;
    // The site's icon, or none. An empty host answers none.
    virtual void icon(const QString& host, std::function<void(std::optional<QImage>)> done) = 0;

protected:
    LinkIconSource() = default;
    LinkIconSource(const LinkIconSource&) = default;
    LinkIconSource& operator=(const LinkIconSource&) = default;
};

} // namespace tulvo
