#include "pinlink/LoadedWebPages.h"

#include "core/ModuleLoader.h"
#include "pinlink/PinnedWebPageRules.h"

#include <QLoggingCategory>

namespace tulvo {

namespace {
Q_LOGGING_CATEGORY(webPageLog, "tulvo.pin.link")
}

LoadedWebPages::LoadedWebPages(std::shared_ptr<ModuleLoader> loader, bool canStartEngine)
    : m_loader(std::move(loader)), m_canStartEngine(canStartEngine)
{
}

LoadedWebPages::~LoadedWebPages() = default;

const webengine_module::Functions* LoadedWebPages::functions()
{
    std::call_once(m_loaded, [this] {
        if (!m_canStartEngine) {
            qCInfo(webPageLog) << "link pins show cards: the web engine cannot run as root with its sandbox";
            return;
        }
        const auto entry = m_loader->resolveAs<webengine_module::Entry>(
            QString::fromLatin1(webengine_module::name), webengine_module::entry);
        if (entry) m_functions = (*entry)();
    });
    return m_functions;
}

QWidget* LoadedWebPages::makePage(const QUrl& url, std::function<void()> onFailed)
{
    if (!PinnedWebPageRules::isLoadable(url)) return nullptr;
    const auto* module = functions();
    return module ? module->makePage(url, std::move(onFailed)) : nullptr;
}

} // namespace tulvo
