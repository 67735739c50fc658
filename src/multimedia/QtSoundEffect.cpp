#include "multimedia/QtSoundEffect.h"

#include <QSoundEffect>

namespace tulvo {

QtSoundEffect::QtSoundEffect(QUrl source, float volume) : m_source(std::move(source)), m_volume(volume) {}

QtSoundEffect::~QtSoundEffect() = default;

void QtSoundEffect::play()
{
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(m_source);
        m_effect->setVolume(m_volume);
    }
    // A sound still loading plays once it has loaded; one that failed to load stays silent.
    if (m_effect->status() == QSoundEffect::Error) return;
    m_effect->play();
}

} // namespace tulvo
