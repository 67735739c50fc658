#include "capture/CaptureCardEscapeWatcher.h"

#include "platform/GlobalHotKeyGrabbing.h"
#include "platform/SyntheticEvents.h"

namespace tulvo {

CaptureCardEscapeWatcher::CaptureCardEscapeWatcher(std::shared_ptr<GlobalHotKeyGrabbing> keys)
    : m_keys(std::move(keys))
{
}

CaptureCardEscapeWatcher::~CaptureCardEscapeWatcher()
{
    m_lifetime.end();
    stop();
}

void CaptureCardEscapeWatcher::start(std::function<void()> onCancel)
{
    if (m_watching || !m_keys) return;
    m_keys->setPressedHandler(m_lifetime.bind([this](std::uint32_t id) {
        if (id != grabID || !m_watching) return;
        // The cancel action may stop or end this watcher: it runs from a copy.
        const auto cancel = m_onCancel;
        if (cancel) cancel();
    }));
    if (m_keys->grab(grabID, KeyCodes::escape, 0) != HotKeyGrabResult::grabbed) {
        m_keys->setPressedHandler({});
        return;
    }
    m_onCancel = std::move(onCancel);
    m_watching = true;
}

void CaptureCardEscapeWatcher::stop()
{
    if (!m_watching) return;
    m_watching = false;
    m_onCancel = nullptr;
    m_keys->release(grabID);
    m_keys->setPressedHandler({});
}

bool CaptureCardEscapeWatcher::isWatching() const
{
    return m_watching;
}

} // namespace tulvo
