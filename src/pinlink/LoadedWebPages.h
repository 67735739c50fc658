#pragma once

// The live pages of link pins from the web engine module, loaded the first time a page is asked for.
// A page is made only for a loadable address (PinnedWebPageRules) and only where the engine can start;
// otherwise, or when the module is missing, the answer is none and the pin shows the link's card. Why
// no page could be made is logged once.

#include "pinlink/WebEngineModule.h"

#include <memory>
#include <mutex>

namespace tulvo {

class ModuleLoader;

class LoadedWebPages {
public:
    // `canStartEngine`: whether the engine may be started in this process
    // (PinnedWebPageRules::canStartWebEngine()).
    LoadedWebPages(std::shared_ptr<ModuleLoader> loader, bool canStartEngine);
    ~LoadedWebPages();

    LoadedWebPages(const LoadedWebPages&) = delete;
    LoadedWebPages& operator=(const LoadedWebPages&) = delete;

    // The page at `url`, or none (see above). `onFailed` as the module's. Main thread.
    QWidget* makePage(const QUrl& url, std::function<void()> onFailed);

private:
    const webengine_module::Functions* functions();

    std::shared_ptr<ModuleLoader> m_loader;
    bool m_canStartEngine;
    std::once_flag m_loaded;
    const webengine_module::Functions* m_functions = nullptr;
};

} // namespace tulvo
