#include "multimedia/CopySound.h"

#include "core/Clock.h"
#include "multimedia/LoadedMultimedia.h"
#include "pasteboard/HistoryEvents.h"

#include <QUrl>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace copy_sound_impl {
constexpr float kVolume = 0.5f;
} // namespace copy_sound_impl
} // namespace

std::unique_ptr<CopySound> ModuleCopySound::make(LoadedMultimedia& multimedia)
{
    auto effect =
        multimedia.makeSound(QUrl(QStringLiteral("qrc:/sounds/copy.wav")), copy_sound_impl::kVolume);
    if (!effect) return nullptr;
    return std::make_unique<ModuleCopySound>(std::move(effect));
}

ModuleCopySound::ModuleCopySound(std::unique_ptr<SoundEffect> effect) : m_effect(std::move(effect)) {}

ModuleCopySound::~ModuleCopySound() = default;

void ModuleCopySound::play()
{
    m_effect->play();
}

CopySoundPlayer::CopySoundPlayer(std::shared_ptr<const Clock> clock,
                                 std::function<std::unique_ptr<CopySound>()> makeSound)
    : m_clock(std::move(clock)), m_makeSound(std::move(makeSound))
{
}

CopySoundPlayer::~CopySoundPlayer() = default;

void CopySoundPlayer::follow(HistoryEvents& history)
{
    m_stored = history.subscribeStored([this](const ClipItem&) { copyStored(); });
}

void CopySoundPlayer::copyStored()
{
    if (!m_enabled) return;
    const double now = m_clock->uptime();
    if (now - m_lastSoundAt <= kMinimumInterval) return;
    m_lastSoundAt = now;
    if (!m_sound && m_makeSound) m_sound = m_makeSound();
    if (m_sound) m_sound->play();
}

} // namespace tulvo
