#pragma once

// The file work of delivering a finished screen recording: the engine's temporary movie becomes an
// MP4 (audio mixed first, then remuxed) or an animated GIF in the save folder, with the movie itself
// kept as ".mov" when the conversion fails. A save folder that takes neither (full, read-only) hands
// the recording on to the default folder; when that fails too the movie stays where it is.
//
// Never replaces or half-writes a file: the MP4 and the GIF are written under a hidden temporary
// name in the save folder and take their dated name only once complete; a taken name becomes
// "name 2.ext", "name 3.ext", ... (so two recordings finished within the same second both stay). A
// failed conversion leaves no partial file. Each name is made at the moment it is used, so a
// fallback may carry a later second than the first attempt.
//
// Blocking (movie conversion): run it off the main thread. Any thread. Failures go to the log as
// "[Tulvo] " lines; the outcome says what the user is to be told.

#include "capture/CaptureSaveFolder.h"
#include "gifexport/GIFExporter.h"
#include "recordingtargets/RecordingFormat.h"
#include "recordingtypes/RecordingError.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class RecordingMedia;

struct RecordingDeliveryJob {
    // The engine's finished temporary movie.
    QString movie;
    RecordingFormat format = RecordingFormat::mp4;
    GIFExporter::Settings gifSettings;
    // The save folder and the bookmark of the user's choice (none: the default folder).
    CaptureSaveFolder folder;
    std::optional<QByteArray> bookmark;
    // The dated file name for an extension, made when called.
    std::function<QString(const QString& extension)> fileName;
    // GIF export progress, 0…1, on the exporting thread.
    GIFExporter::Progress progress;
};

struct RecordingDeliveryOutcome {
    enum class Result {
        // `file` is the recording to hand on: the MP4, the GIF, or the movie kept as ".mov" after a
        // failed remux.
        delivered,
        // The GIF could not be made; the movie was kept as ".mov" at `file`, not to be handed on.
        keptMovieAfterFailedGIF,
        // Neither the save folder nor the default folder took the recording: the movie stays in the
        // working folder, at `file`.
        failed,
    };

    Result result = Result::failed;
    QString file;
    // The sound tracks could not be mixed: the movie went on with its tracks apart.
    bool mixFailed = false;
    // The save folder's renewed bookmark, for the main thread to keep.
    std::optional<QByteArray> renewedBookmark;
    // The chosen save folder did not take the file (full, read-only, gone): the default folder did,
    // this one.
    std::optional<QString> defaultFolder;

    bool operator==(const RecordingDeliveryOutcome&) const = default;
};

// What a recording is to be delivered as, written beside its temporary movie when the recording
// starts (RecordingDelivery::writeDeliveryNote), so that a run that ends mid-recording leaves it
// for the next start.
struct RecordingDeliveryNote {
    RecordingFormat format = RecordingFormat::mp4;
    GIFExporter::Settings gifSettings;

    bool operator==(const RecordingDeliveryNote&) const = default;
};

// What became of the movies a run that ended mid-recording left behind.
struct RecoveredRecordings {
    struct Saved {
        QString file;
        // The recording as it was asked for (MP4 or GIF, or the movie kept after a failed remux),
        // to be handed on as a stopped recording is. False: its GIF could not be made and the movie
        // was kept as ".mov" instead.
        bool handOn = true;
        // The chosen save folder refused it and the default folder took it: its path.
        std::optional<QString> defaultFolder;

        bool operator==(const Saved&) const = default;
    };
    // Delivered into the save folder (or the default folder) in the format chosen when they started.
    std::vector<Saved> saved;
    // Movies with nothing readable in them (cut off before their first fragment), removed.
    int removed = 0;
    // Readable, but no folder took them: they stay where they are.
    std::vector<QString> kept;
    // The save folder's renewed bookmark, for the main thread to keep.
    std::optional<QByteArray> renewedBookmark;

    bool operator==(const RecoveredRecordings&) const = default;
};

namespace RecordingDelivery {

RecordingDeliveryOutcome run(const RecordingDeliveryJob& job, RecordingMedia& media);

// Delivers each movie ("*.mov", a regular file of this user) in `workingFolder` as `job` says (its
// movie, format and GIF settings aside: those of the movie's delivery note, an MP4 without one),
// from as much of the movie as can be read; an empty one, the reservation of a start that never
// wrote, goes without a word, and so do notes whose movie is gone and what an earlier recovery cut
// off mid-way left in its own folder there. A working folder that is not private
// (checkPrivateFolder) is left as it is.
RecoveredRecordings recoverInterrupted(const QString& workingFolder, const RecordingDeliveryJob& job,
                                       RecordingMedia& media);

// "<movie>.json", beside the movie.
QString deliveryNotePath(const QString& movie);
// Writes the note of `movie` (a new file only this user can read); false when it could not be.
bool writeDeliveryNote(const QString& movie, const RecordingDeliveryNote& note);
// The note of `movie`; none when there is none or it cannot be read.
std::optional<RecordingDeliveryNote> readDeliveryNote(const QString& movie);

// Moves the complete file `from` to `destination`, or the first free numbered name beside it, never
// replacing a file; copies (under a hidden name, published once complete) when a rename cannot cross
// the file systems. The path given; on failure `from` stays and nothing is left beside `destination`.
std::expected<QString, RecordingError> moveWithoutReplacing(const QString& from, const QString& destination);

} // namespace RecordingDelivery

} // namespace tulvo
