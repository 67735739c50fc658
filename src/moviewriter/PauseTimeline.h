#pragma once

// Takes the paused stretches out of a recording's timeline. The pauses are measured on the capture
// clock, from the moment the recording was paused to the moment it resumed, and every track (the
// picture and both sound tracks) loses the same stretches, so that picture and sound stay together and
// no track's times ever run backwards. The first frame after a resume then goes on one frame spacing
// after the last frame before the pause (moving at most one spacing from its clock time), so the
// picture neither freezes nor jumps where the pause was.
//
// A plain value, used from the recording's one sample thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class PauseTimeline {
public:
    // `fps` frames per second; 0 or less counts as 1.
    explicit PauseTimeline(int fps);

    // The normal spacing of two frames in nanoseconds.
    std::int64_t nominalGap() const { return m_nominalGap; }
    // The paused time removed so far, in nanoseconds.
    std::int64_t currentOffset() const;
    bool isPaused() const { return m_pausedAt.has_value(); }

    // The recording stopped taking samples at `atNanoseconds`; a second pause while paused is ignored.
    void markPause(std::int64_t atNanoseconds);
    // The recording took samples again; ignored when not paused. A resume stamped before its pause
    // removes nothing.
    void markResume(std::int64_t atNanoseconds);

    // The retimed time of a video frame stamped `pts`, or none when the frame must not be written: it
    // was taken while paused, or it would not come after the last frame written.
    std::optional<std::int64_t> adjusted(std::int64_t pts);
    // The retimed time of an audio buffer stamped `pts`, or none when it was taken while paused.
    std::optional<std::int64_t> adjustedAudio(std::int64_t pts) const;

private:
    struct Pause {
        std::int64_t from = 0;
        std::int64_t to = 0;
    };

    // The time removed before `pts`, or none when `pts` lies inside a pause.
    std::optional<std::int64_t> offsetAt(std::int64_t pts) const;

    std::int64_t m_nominalGap;
    std::vector<Pause> m_pauses;
    std::optional<std::int64_t> m_pausedAt;
    std::optional<std::int64_t> m_lastVideo; // retimed
    std::optional<std::int64_t> m_lastVideoInput;
    bool m_resumePending = false;
};

} // namespace tulvo
