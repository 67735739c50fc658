#pragma once

// Saving an image pin's content to a file the user picks. A still image is saved as PNG through the
// annotation saver (its dialog, its name, its atomic write): the stored bytes when they are PNG, else
// the image encoded as PNG; bytes that cannot become PNG are never written under a ".png" name. A
// pin that plays a movie is saved by copying the movie file, offered under its own name; the copy
// goes to a hidden file beside the destination and only a whole copy takes the destination's name,
// so a failed copy leaves what stood there, and a symbolic link standing there is replaced, never
// written through. Every outcome, a failure included, comes back to the caller, who tells the user.
//
// Main thread; the file work runs on the background executor.

#include "annotation/AnnotationFileSaver.h"
#include "core/Lifetime.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;
struct PinnedImagePayload;

// Asks where a movie goes: `suggestedPath` is the proposed file (folder and name); `extension`, when
// not empty, limits the choice to files of that extension. `done` gets the chosen path, or none when
// the user cancelled, later, on the main thread.
class PinnedVideoSaveDialog {
public:
    virtual ~PinnedVideoSaveDialog() = default;
    virtual void askForVideoPath(const QString& suggestedPath, const QString& extension,
                                 std::function<void(std::optional<QString>)> done) = 0;

protected:
    PinnedVideoSaveDialog() = default;
    PinnedVideoSaveDialog(const PinnedVideoSaveDialog&) = default;
    PinnedVideoSaveDialog& operator=(const PinnedVideoSaveDialog&) = default;
};

// The PNG type name of a pin payload's bytes.
inline constexpr auto kPinnedPNGType = u"public.png";

namespace PinnedContentSaver {

using Outcome = AnnotationFileSaver::Outcome;

// The PNG bytes of a still image pin: its stored bytes when they are PNG, else its image (or, when
// it has none, the image its bytes decode to) encoded as PNG. A reason when there is no PNG to be had.
std::expected<QByteArray, QString> pngBytes(const PinnedImagePayload& payload);

// Saves the pin's image as PNG through `saver`. `done` (may be empty) hears the outcome; a payload
// that cannot become PNG fails at once without a dialog.
void savePNG(const PinnedImagePayload& payload, AnnotationFileSaver& saver,
             std::function<void(const Outcome&)> done);

// Copies the regular file at `source` to `destination` so that `destination` is either the whole
// copy or untouched; a link at `destination` is replaced itself. A regular file there keeps its
// permissions. Any thread.
std::expected<void, QString> copyReplacing(const QString& source, const QString& destination);

} // namespace PinnedContentSaver

// Saves a movie pin's file where the user picks.
class PinnedVideoSaver {
public:
    struct Deps {
        PinnedVideoSaveDialog& dialog;
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
    };

    // Everything given must outlive the saver.
    explicit PinnedVideoSaver(Deps deps);
    ~PinnedVideoSaver();
    PinnedVideoSaver(const PinnedVideoSaver&) = delete;
    PinnedVideoSaver& operator=(const PinnedVideoSaver&) = delete;

    // Proposes the movie's own name and extension, then copies it there. `done` (may be empty) hears
    // the outcome unless the saver is gone by then. The movie itself is never changed.
    void saveVideo(const QString& path, std::function<void(const PinnedContentSaver::Outcome&)> done);

private:
    Deps m_deps;
    Lifetime m_lifetime; // last: ends first
};

namespace PinnedImageConversion {
// The image turned clockwise by `quarterTurns` (taken modulo 4, negative values included), then
// mirrored in the turned orientation. No turn and no mirror: the very same image.
QImage transformed(const QImage& image, int quarterTurns, bool flipHorizontal, bool flipVertical);
} // namespace PinnedImageConversion

} // namespace tulvo
