#pragma once

// What a link pin shows inside its browse container: the live page when one can be made, else the
// link's card (the page's title and the site's icon; a click opens the browser). A page whose renderer
// ends abnormally gives way to the card, so the pin is never left blank. The page is loaded once, when
// the view is made. Main thread.

#include "core/Lifetime.h"
#include "pin/PinnedContentPayload.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tulvo {

class MainQueue;

class PinnedLinkContentMaking {
public:
    virtual ~PinnedLinkContentMaking() = default;
    // The live page at `url`, or none when no page can be shown here. `onFailed` is called on the main
    // thread, at most once, when the page's renderer ends abnormally.
    virtual QWidget* makePage(const QUrl& url, std::function<void()> onFailed) = 0;
    // The card of the link: title, site icon and a way to open it in the browser.
    virtual QWidget* makeCard(const PinnedLinkPayload& link) = 0;

protected:
    PinnedLinkContentMaking() = default;
    PinnedLinkContentMaking(const PinnedLinkContentMaking&) = default;
    PinnedLinkContentMaking& operator=(const PinnedLinkContentMaking&) = default;
};

class PinnedLinkContentView final : public QWidget {
public:
    PinnedLinkContentView(PinnedLinkPayload link, PinnedLinkContentMaking& making, MainQueue& mainQueue,
                          QWidget* parent = nullptr);
    ~PinnedLinkContentView() override;

    bool showsPage() const { return m_page != nullptr; }
    // The page or the card.
    QWidget* shown() const;

private:
    void showCard();

    PinnedLinkPayload m_link;
    PinnedLinkContentMaking& m_making;
    MainQueue& m_mainQueue;
    QPointer<QWidget> m_page;
    QWidget* m_card = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
