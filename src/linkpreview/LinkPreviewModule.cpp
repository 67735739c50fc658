#include "linkpreview/LinkPreviewModule.h"

#include "linkpreview/LinkIconCache.h"
#include "linkpreview/LinkPreviewProvider.h"

namespace tulvo {

std::unique_ptr<LinkPreviewModule> LinkPreviewModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<LinkPreviewModule>(resolved.need<std::shared_ptr<MainQueue>>(),
                                               resolved.need<std::shared_ptr<BackgroundExecutor>>());
}

LinkPreviewModule::LinkPreviewModule(std::shared_ptr<MainQueue> mainQueue,
                                     std::shared_ptr<BackgroundExecutor> executor)
    : m_titles(std::make_unique<LinkPreviewProvider>(mainQueue, executor)),
      m_icons(std::make_unique<LinkIconCache>(std::move(mainQueue), std::move(executor)))
{
}

LinkPreviewModule::~LinkPreviewModule() = default;

void LinkPreviewModule::title(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    m_titles->title(url, std::move(done));
}

void LinkPreviewModule::icon(const QString& host, std::function<void(std::optional<QImage>)> done)
{
    m_icons->icon(host, std::move(done));
}

} // namespace tulvo
