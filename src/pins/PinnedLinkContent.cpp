#include "pins/PinnedLinkContent.h"

#include "pinlink/PinnedWebPageRules.h"
#include "previews/LinkPreview.h"
#include "settings/DesktopAppearance.h"

#include <QVBoxLayout>

namespace tulvo {

PinnedLinkContent::PinnedLinkContent(std::shared_ptr<LoadedWebPages> pages, PreviewServices previews,
                                     const DesktopAppearance* appearance)
    : m_pages(std::move(pages)), m_previews(std::move(previews)), m_appearance(appearance)
{
}

QWidget* PinnedLinkContent::makePage(const QUrl& url, std::function<void()> onFailed)
{
    return m_pages ? m_pages->makePage(url, std::move(onFailed)) : nullptr;
}

QWidget* PinnedLinkContent::makeCard(const PinnedLinkPayload& link)
{
    const PanelTheme theme(m_appearance && m_appearance->systemIsDark());
    auto* card = new QWidget;
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, theme.background());
    card->setPalette(palette);
    auto* preview = new LinkDetailPreview(m_previews, card);
    preview->setTheme(theme);
    preview->update({link.url, link.text});
    // Only a web address is handed to the browser: anything else a copied text names stays shut.
    preview->openLink()->setVisible(PinnedWebPageRules::isLoadable(link.url));
    auto* layout = new QVBoxLayout(card);
    layout->addWidget(preview);
    return card;
}

} // namespace tulvo
