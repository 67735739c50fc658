#include "pinlink/PinnedLinkContentView.h"

#include "core/MainQueue.h"

#include <QVBoxLayout>

namespace tulvo {

PinnedLinkContentView::PinnedLinkContentView(PinnedLinkPayload link, PinnedLinkContentMaking& making,
                                             MainQueue& mainQueue, QWidget* parent)
    : QWidget(parent), m_link(std::move(link)), m_making(making), m_mainQueue(mainQueue)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The renderer's end is told from inside the page's own signal: the page goes on the next turn.
    m_page = m_making.makePage(
        m_link.url, m_lifetime.bind([this] { m_mainQueue.async(m_lifetime, [this] { showCard(); }); }));
    if (m_page)
        layout->addWidget(m_page);
    else
        showCard();
}

PinnedLinkContentView::~PinnedLinkContentView() = default;

QWidget* PinnedLinkContentView::shown() const
{
    return m_page ? m_page.data() : m_card;
}

void PinnedLinkContentView::showCard()
{
    if (m_card) return;
    if (m_page) {
        QWidget* page = m_page;
        m_page = nullptr;
        page->hide();
        page->deleteLater();
    }
    m_card = m_making.makeCard(m_link);
    m_card->setParent(this);
    layout()->addWidget(m_card);
    m_card->show();
}

} // namespace tulvo
