#pragma once

// What link pins show: the live page from the web engine module where one can be made, else the link
// preview's card (the page's title and the site's icon, with "Open in Browser" for a web address).
// Made once with the pins (PinsModule); the title and icon sources are the application's.

#include "pinlink/LoadedWebPages.h"
#include "pinlink/PinnedLinkContentView.h"
#include "previews/PreviewServices.h"

#include <functional>

namespace tulvo {

class DesktopAppearance;

class PinnedLinkContent final : public PinnedLinkContentMaking {
public:
    // `previews` needs the queues, the texts and the link sources; `appearance` says whether cards
    // are dark (none: light).
    PinnedLinkContent(std::shared_ptr<LoadedWebPages> pages, PreviewServices previews,
                      const DesktopAppearance* appearance);

    QWidget* makePage(const QUrl& url, std::function<void()> onFailed) override;
    QWidget* makeCard(const PinnedLinkPayload& link) override;

private:
    std::shared_ptr<LoadedWebPages> m_pages;
    PreviewServices m_previews;
    const DesktopAppearance* m_appearance;
};

} // namespace tulvo
