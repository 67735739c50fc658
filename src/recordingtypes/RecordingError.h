#pragma once

// The error of the recording pipeline: screen recording, audio-only recording, remuxing, mixing and
// export. Its descriptions are fixed English texts for the log; what the user sees is the caller's
// own localised message.

#include <QString>

#include <optional>

namespace tulvo {

struct RecordingError {
    enum class Kind {
        writerFailed,
        displayNotFound,
        windowNotFound,
        writerSetupFailed,
        noFramesCaptured,
        noAudioCaptured,
        // The folder of the recording's movie has too little free space left.
        diskFull,
    };

    Kind kind = Kind::writerFailed;
    // For `writerFailed`: the underlying failure's own description, when there is one.
    std::optional<QString> cause;

    QString description() const;

    bool operator==(const RecordingError&) const = default;
};

} // namespace tulvo
