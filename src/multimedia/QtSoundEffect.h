#pragma once

// The multimedia module's SoundEffect: a QSoundEffect made on the first play, so that a program that
// never plays it never opens an audio device.

#include "multimedia/MultimediaModule.h"

#include <memory>

class QSoundEffect;

namespace tulvo {

class QtSoundEffect final : public SoundEffect {
public:
    QtSoundEffect(QUrl source, float volume);
    ~QtSoundEffect() override;
    void play() override;

private:
    QUrl m_source;
    float m_volume;
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace tulvo
