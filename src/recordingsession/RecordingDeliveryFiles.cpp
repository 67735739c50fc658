#include "core/RegularFile.h"
#include "diagnostics/TulvoLog.h"
#include "recordingsession/RecordingDelivery.h"
#include "recordingsession/RecordingMedia.h"
#include "recordingtargets/RecordingFormat.h"
#include "recordingtypes/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <vector>

#include <unistd.h>

namespace tulvo {

namespace {

using Outcome = RecordingDeliveryOutcome;

constexpr char kFallbackExtension[] = "mov";
// A delivery note is a few dozen bytes; anything larger is no note of ours.
constexpr qint64 kDeliveryNoteLimit = 4096;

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

bool samePath(const QString& one, const QString& other)
{
    return QDir::cleanPath(one) == QDir::cleanPath(other);
}

// Opens each folder to try and hands it to `save` until one takes the file; true once one did.
// Whether the default folder took it in place of a chosen one goes into the outcome.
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
        if (save(folder)) {
            // A chosen folder that no longer resolves is replaced by the default one when opened.
            const QString path = folder.access.url.toLocalFile();
            outcome.defaultFolder = job.bookmark && samePath(path, job.folder.defaultURL().toLocalFile())
                                        ? std::optional(QDir::cleanPath(path))
                                        : std::nullopt;
            return true;
        }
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

// One movie left by a run that ended mid-recording, as an MP4: remuxed into the first folder that
// takes it. A movie the remuxer cannot open at all (nothing readable in it) is not tried further.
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
    if (unreadable) return Recovery::unreadable;
    outcome.result = Outcome::Result::delivered;
    return Recovery::saved;
}

// Recovery's own folder inside the working folder, for the complete copy a GIF is made of. A run
// that ends while recovering leaves that copy (or half of it) there, where the next start finds it
// among nothing else and removes it.
constexpr char kScratchFolder[] = "recovering";

// Empties recovery's folder and removes it; a link in its place goes, and nothing it points at.
void clearScratch(const QString& workingFolder)
{
    const QString scratch = QDir(workingFolder).filePath(QString::fromLatin1(kScratchFolder));
    const QFileInfo info(scratch);
    if (info.isSymLink()) {
        QFile::remove(scratch);
        return;
    }
    if (!info.isDir()) return;
    for (const QFileInfo& file :
         QDir(scratch).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!QFile::remove(file.filePath()))
            logLine("[Tulvo] recording recovery could not remove its scratch file: ", file.filePath());
    QDir(workingFolder).rmdir(QString::fromLatin1(kScratchFolder));
}

// The same for a GIF recording: what can be read of the cut movie is first remuxed into a complete
// one in recovery's folder, which the GIF is made of as at a stop (or, when the GIF cannot be made,
// which is kept as ".mov").
Recovery recoverAnimatedImage(const RecordingDeliveryJob& job, const QString& movie,
                              const RecordingDeliveryNote& note, RecordingMedia& media, Outcome& outcome)
{
    const auto scratch =
        privateFolder(QFileInfo(movie).path(), QString::fromLatin1(kScratchFolder), LooseFolder::tighten);
    if (!scratch) {
        logLine("[Tulvo] recording recovery failed: ", scratch.error().description());
        return Recovery::kept;
    }
    auto whole = media.remuxToMP4(movie, uniqueFilePath(*scratch, QStringLiteral("mp4")));
    if (!whole) {
        logLine("[Tulvo] recording recovery failed: ", whole.error().description());
        return whole.error().kind == RecordingError::Kind::writerSetupFailed ? Recovery::unreadable
                                                                             : Recovery::kept;
    }
    RecordingDeliveryJob gif = job;
    gif.movie = *whole;
    gif.format = note.format;
    gif.gifSettings = note.gifSettings;
    outcome = deliverAnimatedImage(gif, media);
    if (outcome.result != Outcome::Result::failed) return Recovery::saved;
    // The cut movie stays for the next start; its complete copy goes.
    QFile::remove(*whole);
    return Recovery::kept;
}

void removeWithNote(const QString& movie)
{
    QFile::remove(movie);
    QFile::remove(RecordingDelivery::deliveryNotePath(movie));
}

} // namespace

namespace RecordingDelivery {

QString deliveryNotePath(const QString& movie)
{
    return movie + QStringLiteral(".json");
}

bool writeDeliveryNote(const QString& movie, const RecordingDeliveryNote& note)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), rawName(note.format));
    object.insert(QStringLiteral("gifFPS"), qint64(note.gifSettings.fps));
    object.insert(QStringLiteral("gifMaxWidth"), note.gifSettings.maxWidthPixels);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const int fd = createExclusively(deliveryNotePath(movie));
    if (fd < 0) return false;
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                         file.write(bytes) == bytes.size() && file.flush();
    if (!file.isOpen()) ::close(fd);
    if (!written) QFile::remove(deliveryNotePath(movie));
    return written;
}

std::optional<RecordingDeliveryNote> readDeliveryNote(const QString& movie)
{
    const std::optional<QByteArray> bytes = RegularFile::read(deliveryNotePath(movie), kDeliveryNoteLimit);
    if (!bytes) return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    const auto format = fromRaw<RecordingFormat>(object.value(QStringLiteral("format")).toString());
    if (!format) return std::nullopt;
    RecordingDeliveryNote note;
    note.format = *format;
    // The GIF's settings as the recording had them, within what a recording may ask for.
    const GIFExporter::Settings defaults;
    const qint64 fps = object.value(QStringLiteral("gifFPS")).toInteger(defaults.fps);
    note.gifSettings.fps = fps >= 1 && fps <= 60 ? fps : defaults.fps;
    const double width = object.value(QStringLiteral("gifMaxWidth")).toDouble(defaults.maxWidthPixels);
    note.gifSettings.maxWidthPixels = width >= 1 && width <= 100000 ? width : defaults.maxWidthPixels;
    return note;
}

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
    // What a run that ended while recovering left of its own.
    clearScratch(workingFolder);
    const QDir folder(workingFolder);
    const QFileInfoList movies =
        folder.entryInfoList({QStringLiteral("*.mov")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& movie : movies) {
        if (movie.isSymLink() || !movie.isFile() || movie.ownerId() != ::getuid()) continue;
        const QString path = movie.filePath();
        if (movie.size() == 0) {
            removeWithNote(path);
            continue;
        }
        // Without a note (a movie of an older version, or one cut off before its note was written)
        // the recording is recovered as a movie.
        const RecordingDeliveryNote note = readDeliveryNote(path).value_or(RecordingDeliveryNote{});
        Outcome outcome;
        const Recovery recovery = note.format == RecordingFormat::gif
                                      ? recoverAnimatedImage(job, path, note, media, outcome)
                                      : recoverMovie(job, path, media, outcome);
        switch (recovery) {
        case Recovery::saved:
            removeWithNote(path);
            logLine("[Tulvo] recording recovered: ", outcome.file);
            found.saved.push_back(
                {outcome.file, outcome.result == Outcome::Result::delivered, outcome.defaultFolder});
            break;
        case Recovery::unreadable:
            removeWithNote(path);
            ++found.removed;
            break;
        case Recovery::kept: found.kept.push_back(path); break;
        }
        if (outcome.renewedBookmark) found.renewedBookmark = outcome.renewedBookmark;
    }
    // Notes whose movie went (a recording thrown away, one delivered before its note could go).
    for (const QFileInfo& note :
         folder.entryInfoList({QStringLiteral("*.mov.json")}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QString movie = note.filePath().chopped(int(qstrlen(".json")));
        if (note.ownerId() == ::getuid() && !QFileInfo(movie).isSymLink() && !QFileInfo::exists(movie))
            QFile::remove(note.filePath());
    }
    clearScratch(workingFolder);
    return found;
}

RecordingDeliveryOutcome run(const RecordingDeliveryJob& job, RecordingMedia& media)
{
    Outcome outcome =
        job.format == RecordingFormat::gif ? deliverAnimatedImage(job, media) : deliverMP4(job, media);
    // The note goes with the movie; a movie kept in the working folder keeps it for the next start.
    if (outcome.result != Outcome::Result::failed) QFile::remove(deliveryNotePath(job.movie));
    return outcome;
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
