#pragma once

// Asks the user whether the running audio-only recording is to be thrown away. The recorder pauses
// the recording first and acts on the answer; the asker only puts the question.

#include <functional>

namespace tulvo {

class AudioDiscardAsking {
public:
    virtual ~AudioDiscardAsking() = default;

    // Puts the question and returns at once, without waiting for the answer (no nested event loop).
    // `answer` runs later on the main thread, at most once: true when the user confirmed the discard,
    // false for any other answer (cancel, Escape, closing the question). Main thread.
    virtual void ask(std::function<void(bool confirmed)> answer) = 0;

protected:
    AudioDiscardAsking() = default;
    AudioDiscardAsking(const AudioDiscardAsking&) = default;
    AudioDiscardAsking& operator=(const AudioDiscardAsking&) = default;
};

} // namespace tulvo
