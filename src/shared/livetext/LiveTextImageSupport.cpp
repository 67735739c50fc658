#include "shared/livetext/LiveTextImageSupport.h"

#include <mutex>

namespace tulvo::live_text_support_detail {

std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const ImageAnalysisEngine>& installedEngine()
{
    static std::shared_ptr<const ImageAnalysisEngine> engine;
    return engine;
}

} // namespace tulvo::live_text_support_detail

namespace tulvo::LiveTextImageSupport {

void install(std::shared_ptr<const ImageAnalysisEngine> engine)
{
    std::scoped_lock lock(live_text_support_detail::engineLock());
    live_text_support_detail::installedEngine() = std::move(engine);
}

std::shared_ptr<const ImageAnalysisEngine> engine()
{
    std::scoped_lock lock(live_text_support_detail::engineLock());
    return live_text_support_detail::installedEngine();
}

bool isSupported()
{
    return engine() != nullptr;
}

} // namespace tulvo::LiveTextImageSupport
