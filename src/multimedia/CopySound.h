#pragma once

// The short sound that tells a copy reached the history, when the settings ask for it.
//
// CopySound is the seam to whatever plays it (the multimedia module in the application, a silent
// double in tests); CopySoundPlayer decides whether a stored copy makes one: only while the sound is on, and
// at most one every kMinimumInterval seconds of uptime, so a burst of copies (a script, a paste queue) does
// not stack sounds. Main thread.

#include "core/Subscription.h"

#include <functional>
#include <memory>

namespace tulvo {

class Clock;
class HistoryEvents;
class LoadedMultimedia;
class SoundEffect;

class CopySound {
public:
    virtual ~CopySound() = default;
    // Plays the sound once; nothing when it cannot be loaded or played.
    virtual void play() = 0;
};

// Makes the sound played after a copy is stored (tests make their own).
class CopySoundMaking {
public:
    virtual ~CopySoundMaking() = default;
    // None: no sound.
    virtual std::unique_ptr<CopySound> makeCopySound() = 0;
};

// The application's copy sound, from its resources, played by the multimedia module
// (multimedia/LoadedMultimedia.h), which is loaded only when the first sound is due. The sound is
// loaded on the first play, so a program that never plays it never opens an audio device.
class ModuleCopySound final : public CopySound {
public:
    // None without the module.
    static std::unique_ptr<CopySound> make(LoadedMultimedia& multimedia);

    explicit ModuleCopySound(std::unique_ptr<SoundEffect> effect);
    ~ModuleCopySound() override;
    void play() override;

private:
    std::unique_ptr<SoundEffect> m_effect;
};

class CopySoundPlayer {
public:
    // Copies closer together than this (in seconds) make one sound.
    static constexpr double kMinimumInterval = 0.15;

    // `makeSound` is called the first time a sound is due (none is made while the sound is off), and
    // again at the next sound due while it has made none.
    CopySoundPlayer(std::shared_ptr<const Clock> clock,
                    std::function<std::unique_ptr<CopySound>()> makeSound);
    ~CopySoundPlayer();

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // One copy was stored: plays the sound when it is on and the last one is far enough back.
    void copyStored();
    // Hears of every copy `history` stores from now on (which must outlive the player or be ended
    // first by stopFollowing()).
    void follow(HistoryEvents& history);
    void stopFollowing() { m_stored.cancel(); }

private:
    std::shared_ptr<const Clock> m_clock;
    std::function<std::unique_ptr<CopySound>()> m_makeSound;
    std::unique_ptr<CopySound> m_sound;
    bool m_enabled = false;
    // Uptime of the last sound played; moves only when one plays.
    double m_lastSoundAt = 0;
    Subscription m_stored;
};

} // namespace tulvo
