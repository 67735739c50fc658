#include "presentationview/PresentationKeyDisplayWatch.h"

#include "recordingchrome/RecordingKeyDisplayTap.h"

namespace tulvo {

PresentationKeyDisplayWatch::PresentationKeyDisplayWatch(TapFactory makeTap) : m_makeTap(std::move(makeTap))
{
}

std::optional<Subscription> PresentationKeyDisplayWatch::watchKeyCombos(OnCombo combo)
{
    std::shared_ptr<RecordingKeyDisplayTap> tap = m_makeTap();
    if (!tap) return std::nullopt;
    tap->onCombo = std::move(combo);
    if (!tap->start()) return std::nullopt;
    // The subscription owns the tap: ending it stops the watch.
    return Subscription([tap] { tap->stop(); });
}

} // namespace tulvo
