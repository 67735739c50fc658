#pragma once

// What the user chose to do with a finished capture, in the order the choices are offered, and the
// outcome of a selection or an editing session.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tulvo {

enum class AnnotationAction { copy, save, pin };

// A finished image (PNG bytes) with the chosen action, or a cancel.
struct AnnotationResult {
    struct Finished {
        // Empty when the maker left the encoding to whoever delivers the picture (off the main
        // thread); `picture` is there then.
        QByteArray png;
        AnnotationAction action = AnnotationAction::copy;
        // The pixels the PNG was made of, when its maker still has them (null otherwise): whoever
        // shows the capture takes them instead of decoding the PNG again.
        QImage picture = {};

        bool operator==(const Finished&) const = default;
    };

    // None: cancelled.
    std::optional<Finished> finished;

    static AnnotationResult cancelled() { return {}; }
    static AnnotationResult finishedWith(QByteArray png, AnnotationAction action, QImage picture = {})
    {
        return {Finished{std::move(png), action, std::move(picture)}};
    }
    bool isCancelled() const { return !finished.has_value(); }

    bool operator==(const AnnotationResult&) const = default;
};

} // namespace tulvo
