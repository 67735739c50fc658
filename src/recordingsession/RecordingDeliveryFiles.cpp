#include "diagnostics/TulvoLog.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingtargets/RecordingFormat.h"
#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFile>

namespace tulvo {

namespace {

using Outcome = RecordingDeliveryOutcome;

constexpr char kFallbackExtension[] = "mov";

void logLine(const char* prefix, const QString& description)
{
    TulvoLog::plain(QString::fromLatin1(prefix) + description);
}

// The save folder, opened for the body's whole run and closed afterwards.
struct OpenedFolder {
    explicit OpenedFolder(CaptureSaveFolder::Access opened) : access(std::move(opened)) {}
    ~OpenedFolder()
    {
        if (access.stop) access.stop();
    }
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;

    QString path(const QString& name) const { return QDir(access.url.toLocalFile()).filePath(name); }

    CaptureSaveFolder::Access access;
};

Outcome deliverMP4(const RecordingDeliveryJob& job, RecordingMedia& media)
{
    Outcome outcome;
    QString movie = job.movie;
    if (auto mixed = media.mixIfNeeded(movie); !mixed) {
        // The recording is worth more than the mix: it goes on with its tracks apart, and the user is
        // told.
        logLine("[Tulvo] recording audio mix failed, delivering unmixed: ", mixed.error().description());
        outcome.mixFailed = true;
    } else if (*mixed != movie) {
        QFile::remove(movie);
        movie = *mixed;
    }

    auto opened = job.folder.beginAccess(job.bookmark);
    if (!opened) {
        logLine("[Tulvo] recording delivery failed: ", opened.error().description());
        return outcome;
    }
    const OpenedFolder folder(std::move(*opened));
    outcome.renewedBookmark = folder.access.renewedBookmark;

    auto remuxed =
        media.remuxToMP4(movie, folder.path(job.fileName(RecordingFormats::fileExtension(job.format))));
    if (remuxed) {
        QFile::remove(movie);
        outcome.result = Outcome::Result::delivered;
        outcome.file = *remuxed;
        return outcome;
    }
    logLine("[Tulvo] MP4 remux failed, delivering .mov: ", remuxed.error().description());
    auto kept = RecordingDelivery::moveWithoutReplacing(
        movie, folder.path(job.fileName(QString::fromLatin1(kFallbackExtension))));
    if (!kept) {
        logLine("[Tulvo] recording delivery failed: ", kept.error().description());
        return outcome;
    }
    outcome.result = Outcome::Result::delivered;
    outcome.file = *kept;
    return outcome;
}

Outcome deliverAnimatedImage(const RecordingDeliveryJob& job, RecordingMedia& media)
{
    Outcome outcome;
    auto opened = job.folder.beginAccess(job.bookmark);
    if (!opened) {
        // Without a folder there is nowhere for the fallback either.
        logLine("[Tulvo] GIF export failed: ", opened.error().description());
        return outcome;
    }
    const OpenedFolder folder(std::move(*opened));
    outcome.renewedBookmark = folder.access.renewedBookmark;

    const QString destination = folder.path(job.fileName(RecordingFormats::fileExtension(job.format)));
    // Written beside the destination under a hidden name, so a half-written image never shows under
    // the recording's name and a file of the same name is never replaced.
    const QString partial = temporarySiblingPath(destination);
    QString failure;
    if (auto exported = media.exportAnimatedImage(job.movie, partial, job.gifSettings, job.progress);
        !exported) {
        failure = exported.error().description();
    } else if (auto published = publishWithoutReplacing(partial, destination); !published) {
        failure = published.error().description();
    } else {
        QFile::remove(job.movie);
        outcome.result = Outcome::Result::delivered;
        outcome.file = *published;
        return outcome;
    }
    QFile::remove(partial);
    logLine("[Tulvo] GIF export failed: ", failure);

    auto kept = RecordingDelivery::moveWithoutReplacing(
        job.movie, folder.path(job.fileName(QString::fromLatin1(kFallbackExtension))));
    if (!kept) {
        logLine("[Tulvo] recording delivery failed: ", kept.error().description());
        return outcome;
    }
    outcome.result = Outcome::Result::keptMovieAfterFailedGIF;
    outcome.file = *kept;
    return outcome;
}

} // namespace

namespace RecordingDelivery {

RecordingDeliveryOutcome run(const RecordingDeliveryJob& job, RecordingMedia& media)
{
    return job.format == RecordingFormat::gif ? deliverAnimatedImage(job, media) : deliverMP4(job, media);
}

std::expected<QString, RecordingError> moveWithoutReplacing(const QString& from, const QString& destination)
{
    if (auto moved = publishWithoutReplacing(from, destination)) return moved;
    // The temporary folder is often another file system (a tmpfs under $XDG_RUNTIME_DIR): copy.
    const QString partial = temporarySiblingPath(destination);
    if (!QFile::copy(from, partial)) {
        QFile::remove(partial);
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed,
                                              QStringLiteral("The movie could not be copied")});
    }
    auto published = publishWithoutReplacing(partial, destination);
    if (!published) {
        QFile::remove(partial);
        return published;
    }
    QFile::remove(from);
    return published;
}

} // namespace RecordingDelivery

} // namespace tulvo
