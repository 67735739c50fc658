#include "app/CopySound.h"

#include "core/Clock.h"

#include <QSoundEffect>
#include <QUrl>

namespace tulvo {

QtCopySound::QtCopySound() = default;
QtCopySound::~QtCopySound() = default;

void QtCopySound::play()
{
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl(QStringLiteral("qrc:/sounds/copy.wav")));
        m_effect->setVolume(0.5f);
    }
    // A sound still loading plays once it has loaded; one that failed to load stays silent.
    if (m_effect->status() == QSoundEffect::Error) return;
    m_effect->play();
}

CopySoundPlayer::CopySoundPlayer(std::shared_ptr<const Clock> clock,
                                 std::function<std::unique_ptr<CopySound>()> makeSound)
    : m_clock(std::move(clock)), m_makeSound(std::move(makeSound))
{
}

CopySoundPlayer::~CopySoundPlayer() = default;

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
