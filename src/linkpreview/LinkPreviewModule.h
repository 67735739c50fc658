#pragma once

// The titles of linked pages and the icons of their sites as the application runs them: one title
// finder and one icon cache for the clipboard panel's previews and the link pins' cards. Both are
// made with the module and go with it, after the modules that ask them (they are made after it).
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "linkpreview/LinkSources.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class LinkIconCache;
class LinkPreviewProvider;
class MainQueue;

class LinkPreviewModule final : public Module, public LinkTitleSource, public LinkIconSource {
public:
    using Offers = ModuleTypes<LinkTitleSource, LinkIconSource>;
    using Needs = ModuleTypes<std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>>;
    // Made from the services it declares.
    static std::unique_ptr<LinkPreviewModule> make(const ModuleResolver::Resolved& resolved);

    LinkPreviewModule(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor);
    ~LinkPreviewModule() override;
    LinkPreviewModule(const LinkPreviewModule&) = delete;
    LinkPreviewModule& operator=(const LinkPreviewModule&) = delete;

    // Nothing is fetched until a view asks.
    void start() override {}
    void stop() override {}

    // LinkTitleSource
    void title(const QUrl& url, std::function<void(std::optional<QString>)> done) override;
    // LinkIconSource
    void icon(const QString& host, std::function<void(std::optional<QImage>)> done) override;

private:
    std::unique_ptr<LinkPreviewProvider> m_titles;
    std::unique_ptr<LinkIconCache> m_icons;
};

} // namespace tulvo
