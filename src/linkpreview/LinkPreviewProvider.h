#pragma once

// The titles of the web pages behind links, for the link preview. A title is fetched once per URL
// (concurrent requests for one URL share the fetch), and every non-empty title found is kept for
// the rest of the run; a failed fetch, a page without a title and an empty title are not kept, so
// the next request fetches again. Keys are whole URLs: two URLs that differ in any character are
// different pages. Only http and https URLs are fetched; any other answers none at once.
//
// The application makes one provider and hands it to the views. Its state lives on a thread of
// its own, which also runs the fetches (see BoundedHttpGet for their limits) and reads the pages;
// answers are delivered on that thread.

#include "linkpreview/BoundedHttpGet.h"
#include "linkpreview/LinkSources.h"

#include <QThread>

namespace tulvo {

class LinkPreviewProvider final : public LinkTitleSource {
public:
    struct Options {
        // 10 seconds for the whole fetch, the first 300,000 bytes of the page.
        HttpFetchLimits limits;
        // Which addresses a redirect from a public address must not reach (default: isLocalAddress).
        AddressClassifier isLocal;
    };

    LinkPreviewProvider();
    explicit LinkPreviewProvider(Options options);
    // Ends the thread; fetches under way are dropped and their callers never answered.
    ~LinkPreviewProvider() override;

    LinkPreviewProvider(const LinkPreviewProvider&) = delete;
    LinkPreviewProvider& operator=(const LinkPreviewProvider&) = delete;

    void title(const QUrl& url, std::function<void(std::optional<QString>)> done) override;

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
};

} // namespace tulvo
