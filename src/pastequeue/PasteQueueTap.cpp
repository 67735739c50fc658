#include "pastequeue/PasteQueueTap.h"

#include "core/MainQueue.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

PasteQueueTap::PasteQueueTap(PasteKeyGrabbing& grabbing, std::shared_ptr<MainQueue> mainQueue)
    : grabbing_(grabbing), mainQueue_(std::move(mainQueue))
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
    running_ = grabbing_.start([this](const PasteKeyPress& press) { return handle(press); },
                               [this] {
                                   mainQueue_->async(lifetime_, [this] {
                                       if (onLost) onLost();
                                   });
                               });
    return running_;
}

void PasteQueueTap::stop()
{
    if (!running_) return;
    running_ = false;
    grabbing_.stop();
}

void PasteQueueTap::whenPasteKeyIsUp(std::function<void()> then)
{
    if (!running_) {
        then();
        return;
    }
    grabbing_.whenPasteKeyIsUp(std::move(then));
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
    mainQueue_->async(lifetime_, [this, key = PasteQueue::Key{press.keyCode, press.flags}] {
        if (onPasteKey) onPasteKey(key);
    });
    return PasteKeyVerdict::swallow;
}

} // namespace tulvo
