#include "diagnostics/TulvoLog.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingtargets/RecordingFormat.h"
#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#include <unistd.h>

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

// The folders tried in turn: the one chosen (or the default when none is chosen), then the default
// folder, as screenshots do, when the chosen one cannot take the file (full, read-only).
std::vector<std::optional<QByteArray>> foldersToTry(const RecordingDeliveryJob& job)
{
    std::vector<std::optional<QByteArray>> folders{job.bookmark};
    if (job.bookmark) folders.push_back(std::nullopt);
    return folders;
}

// Opens each folder to try and hands it to `save` until one takes the file; true once one did.
template <typename Save>
bool saveIntoFirstFolder(const RecordingDeliveryJob& job, Outcome& outcome, const char* what, Save&& save)
{
    for (const std::optional<QByteArray>& bookmark : foldersToTry(job)) {
        auto opened = job.folder.beginAccess(bookmark);
        if (!opened) {
            logLine(what, opened.error().description());
            continue;
        }
        const OpenedFolder folder(std::move(*opened));
        if (bookmark) outcome.renewedBookmark = folder.access.renewedBookmark;
        if (save(folder)) return true;
    }
    return false;
}

// Moves the engine's movie into `folder` as ".mov"; true when it is there.
bool keepMovie(const RecordingDeliveryJob& job, const QString& movie, const OpenedFolder& folder,
               Outcome& outcome)
{
    auto kept = RecordingDelivery::moveWithoutReplacing(
        movie, folder.path(job.fileName(QString::fromLatin1(kFallbackExtension))));
    if (!kept) {
        logLine("[Tulvo] recording delivery failed: ", kept.error().description());
        return false;
    }
    outcome.file = *kept;
    return true;
}

// Nowhere took the recording: it stays in the working folder, and the user is told where.
Outcome keptInWorkingFolder(Outcome outcome, const QString& movie)
{
    logLine("[Tulvo] recording kept in the working folder: ", movie);
    outcome.result = Outcome::Result::failed;
    outcome.file = movie;
    return outcome;
}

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

    const bool saved = saveIntoFirstFolder(
        job, outcome, "[Tulvo] recording delivery failed: ", [&](const OpenedFolder& folder) {
            auto remuxed = media.remuxToMP4(
                movie, folder.path(job.fileName(RecordingFormats::fileExtension(job.format))));
            if (remuxed) {
                QFile::remove(movie);
                outcome.file = *remuxed;
                return true;
            }
            logLine("[Tulvo] MP4 remux failed, delivering .mov: ", remuxed.error().description());
            return keepMovie(job, movie, folder, outcome);
        });
    if (!saved) return keptInWorkingFolder(std::move(outcome), movie);
    outcome.result = Outcome::Result::delivered;
    return outcome;
}

Outcome deliverAnimatedImage(const RecordingDeliveryJob& job, RecordingMedia& media)
{
    Outcome outcome;
    bool exported = false;
    const bool saved =
        saveIntoFirstFolder(job, outcome, "[Tulvo] GIF export failed: ", [&](const OpenedFolder& folder) {
            const QString destination =
                folder.path(job.fileName(RecordingFormats::fileExtension(job.format)));
            // Written beside the destination under a hidden name, so a half-written image never
            // shows under the recording's name and a file of the same name is never replaced.
            const QString partial = temporarySiblingPath(destination);
            QString failure;
            if (auto made = media.exportAnimatedImage(job.movie, partial, job.gifSettings, job.progress);
                !made) {
                failure = made.error().description();
            } else if (auto published = publishWithoutReplacing(partial, destination); !published) {
                failure = published.error().description();
            } else {
                QFile::remove(job.movie);
                outcome.file = *published;
                exported = true;
                return true;
            }
            QFile::remove(partial);
            logLine("[Tulvo] GIF export failed: ", failure);
            return keepMovie(job, job.movie, folder, outcome);
        });
    if (!saved) return keptInWorkingFolder(std::move(outcome), job.movie);
    outcome.result = exported ? Outcome::Result::delivered : Outcome::Result::keptMovieAfterFailedGIF;
    return outcome;
}

// One movie left by a run that ended mid-recording: remuxed into the first folder that takes it.
// A movie the remuxer cannot open at all (nothing readable in it) is not tried further.
enum class Recovery { saved, unreadable, kept };
Recovery recoverMovie(const RecordingDeliveryJob& job, const QString& movie, RecordingMedia& media,
                      Outcome& outcome)
{
    bool unreadable = false;
    const bool saved = saveIntoFirstFolder(
        job, outcome, "[Tulvo] recording recovery failed: ", [&](const OpenedFolder& folder) {
            auto remuxed = media.remuxToMP4(
                movie, folder.path(job.fileName(RecordingFormats::fileExtension(RecordingFormat::mp4))));
            if (remuxed) {
                outcome.file = *remuxed;
                return true;
            }
            logLine("[Tulvo] recording recovery failed: ", remuxed.error().description());
            unreadable = remuxed.error().kind == RecordingError::Kind::writerSetupFailed;
            return unreadable;
        });
    if (!saved) return Recovery::kept;
    return unreadable ? Recovery::unreadable : Recovery::saved;
}

} // namespace

namespace RecordingDelivery {

RecoveredRecordings recoverInterrupted(const QString& workingFolder, const RecordingDeliveryJob& job,
                                       RecordingMedia& media)
{
    RecoveredRecordings found;
    // Nothing in a folder that is not the private one the engine made (a link to another folder, one
    // of another user or one others can enter) is read, moved or removed: its movies are not ours.
    if (!QFileInfo::exists(workingFolder) && !QFileInfo(workingFolder).isSymLink()) return found;
    if (auto checked = checkPrivateFolder(workingFolder); !checked) {
        logLine("[Tulvo] recording recovery left the working folder alone: ",
                workingFolder + QStringLiteral(": ") + checked.error().description());
        return found;
    }
    const QFileInfoList movies =
        QDir(workingFolder)
            .entryInfoList({QStringLiteral("*.mov")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& movie : movies) {
        if (movie.isSymLink() || !movie.isFile() || movie.ownerId() != ::getuid()) continue;
        const QString path = movie.filePath();
        if (movie.size() == 0) {
            QFile::remove(path);
            continue;
        }
        Outcome outcome;
        switch (recoverMovie(job, path, media, outcome)) {
        case Recovery::saved:
            QFile::remove(path);
            logLine("[Tulvo] recording recovered: ", outcome.file);
            found.saved.push_back(outcome.file);
            break;
        case Recovery::unreadable:
            QFile::remove(path);
            ++found.removed;
            break;
        case Recovery::kept: found.kept.push_back(path); break;
        }
        if (outcome.renewedBookmark) found.renewedBookmark = outcome.renewedBookmark;
    }
    return found;
}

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
