#pragma once

// What the recorders hand to the writers: video frames and audio buffers, each stamped on the one
// monotonic clock both kinds of source read (nanoseconds), so that picture and sound line up.

#include <QImage>

#include <cstdint>
#include <vector>

namespace tulvo {

// A captured picture in 32-bit BGRA memory order (QImage::Format_RGB32 or Format_ARGB32 on a
// little-endian machine), with its presentation time and nominal duration. The frames of a stream
// asked for their colour alone (ScreenStreamConfiguration::colourOnly) may leave the unused top byte
// of Format_RGB32 as the screen gave it.
struct VideoSample {
    QImage frame;
    std::int64_t ptsNanoseconds = 0;
    std::int64_t durationNanoseconds = 0;
    // Frames the source could not read on time since the sample before (reading fell behind the
    // frame rate): they are in no sample, and the recording counts them as dropped. A sample without
    // a frame stands for one more such turn (the source had no room to read it into).
    std::int64_t framesMissedBefore = 0;
};

// Interleaved 32-bit float samples of `channels` channels at `sampleRate`, with the presentation
// time of the first frame. A buffer holds samples.size() / channels frames.
struct AudioSample {
    std::vector<float> samples;
    int channels = 2;
    int sampleRate = 48000;
    std::int64_t ptsNanoseconds = 0;

    std::int64_t frameCount() const
    {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
};

} // namespace tulvo
