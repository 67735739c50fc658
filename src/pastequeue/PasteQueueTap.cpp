#include "pastequeue/PasteQueueTap.h"

#include "core/MainQueue.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

PasteQueueTap::PasteQueueTap(PasteKeyGrabbing& grabbing, std::shared_ptr<MainQueue> mainQueue)
    : m_grabbing(grabbing), m_mainQueue(std::move(mainQueue))
{
}

PasteQueueTap::~PasteQueueTap()
{
    stop();
}

bool PasteQueueTap::start()
{
    stop();
    // The grabbing calls nothing after stop(), which the destructor makes: `this` stays valid.
    m_running = m_grabbing.start([this](const PasteKeyPress& press) { return handle(press); },
                               [this] {
                                   m_mainQueue->async(m_lifetime, [this] {
                                       if (onLost) onLost();
                                   });
                               });
    return m_running;
}

void PasteQueueTap::stop()
{
    if (!m_running) return;
    m_running = false;
    m_grabbing.stop();
}

void PasteQueueTap::whenPasteKeyIsUp(std::function<void()> then)
{
    if (!m_running) {
        then();
        return;
    }
    m_grabbing.whenPasteKeyIsUp(std::move(then));
}

bool PasteQueueTap::isPasteKey(std::uint64_t flags, const std::optional<QString>& characters,
                               std::uint16_t keyCode)
{
    constexpr std::uint64_t kDeciding = KeyFlags::control | KeyFlags::option | KeyFlags::command;
    if ((flags & kDeciding) != KeyFlags::command) return false;
    if (!characters || characters->isEmpty()) return false;
    // A layout of another script: the key in the V position pastes, as it does in the applications.
    const bool ascii = std::ranges::all_of(*characters, [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) return keyCode == KeyCodes::v;
    return characters->toLower() == u"v";
}

PasteKeyVerdict PasteQueueTap::handle(const PasteKeyPress& press)
{
    if (EventTags::isOwn(press.userData)) return PasteKeyVerdict::pass;
    if (keystrokeIsTulvos && keystrokeIsTulvos()) return PasteKeyVerdict::pass;
    if (!isPasteKey(press.flags, press.characters, press.keyCode)) return PasteKeyVerdict::pass;
    if (wantsPasteKey && !wantsPasteKey()) return PasteKeyVerdict::pass;
    // Holding the key pastes one entry.
    if (press.isRepeat) return PasteKeyVerdict::swallow;
    m_mainQueue->async(m_lifetime, [this, key = PasteQueue::Key{press.keyCode, press.flags}] {
        if (onPasteKey) onPasteKey(key);
    });
    return PasteKeyVerdict::swallow;
}

} // namespace tulvo
