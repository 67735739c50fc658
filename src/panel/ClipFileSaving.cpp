#include "panel/ClipFileSaving.h"

#include "core/FileWriting.h"
#include "core/Lifetime.h"
#include "diagnostics/TulvoLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tulvo {

namespace fs = std::filesystem;

namespace {

const QString kSaved = QStringLiteral("toast.saved");
const QString kCouldNotSave = QStringLiteral("toast.couldNotSave");

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool occupied(const fs::path& path)
{
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found &&
           fs::symlink_status(path, ignored).type() != fs::file_type::none;
}

// A name beside `target` that nothing uses yet, for the copy in progress.
fs::path temporaryBeside(const fs::path& target)
{
    for (;;) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
        const fs::path candidate =
            target.parent_path() /
            toPath(QStringLiteral(".%1.tulvo-%2").arg(fromPath(target.filename()), suffix));
        if (!occupied(candidate)) return candidate;
    }
}

// Whether `inner` is `outer` or lies inside it (both existing or not, compared after resolving).
bool isWithin(const fs::path& inner, const fs::path& outer)
{
    std::error_code error;
    const fs::path a = fs::weakly_canonical(inner, error);
    if (error) return false;
    const fs::path b = fs::weakly_canonical(outer, error);
    if (error) return false;
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// Copies `source` (a file, or a folder with everything in it) to a temporary name beside `target`
// and renames it into place; what was at `target` goes only once the copy is complete.
std::expected<QString, FileSaveFailure> copyIntoPlace(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    const bool sourceIsFolder = fs::is_directory(source, error);
    if (sourceIsFolder && isWithin(target.parent_path(), source))
        return std::unexpected(FileSaveFailure{FileSaveError::copyIntoItself});
    // Replacing the destination must never take the source with it, nor empty a folder for a file.
    if (occupied(target) && isWithin(source, target))
        return std::unexpected(FileSaveFailure{FileSaveError::destinationHoldsSource});
    if (!sourceIsFolder && fs::is_directory(fs::symlink_status(target, error)))
        return std::unexpected(FileSaveFailure{FileSaveError::folderInTheWay});

    const fs::path temporary = temporaryBeside(target);
    fs::copy(source, temporary, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    const auto fail = [&](const std::error_code& cause) -> std::expected<QString, FileSaveFailure> {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return std::unexpected(FileSaveFailure{FileSaveError::writeFailed, cause.value()});
    };
    if (error) return fail(error);

    const bool targetIsFolder = fs::is_directory(fs::symlink_status(target, error));
    if (!occupied(target) || (!sourceIsFolder && !targetIsFolder)) {
        // One rename replaces a file (or nothing) at once.
        fs::rename(temporary, target, error);
        if (error) return fail(error);
        return fromPath(target);
    }
    // A folder is involved: the old one steps aside, the copy takes its place, the old one goes.
    const fs::path aside = temporaryBeside(target);
    fs::rename(target, aside, error);
    if (error) return fail(error);
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::rename(aside, target, ignored);
        return fail(error);
    }
    std::error_code ignored;
    fs::remove_all(aside, ignored);
    return fromPath(target);
}

} // namespace

QString FileSaveFailure::description() const
{
    return code ? rawName(error) + QStringLiteral(" errno=") + QString::number(code) : rawName(error);
}

ClipFileSaving::ClipFileSaving(PanelState& state, PanelPublisher& publisher, PanelToasts& toasts,
                               std::shared_ptr<PanelFileDialogs> dialogs, const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_toasts(toasts), m_dialogs(std::move(dialogs)),
      m_lifetime(lifetime)
{
}

void ClipFileSaving::setSavePanelOpen(bool open)
{
    if (m_state.window.savePanelOpen == open) return;
    m_state.window.savePanelOpen = open;
    m_publisher.publish(PanelTopic::windowFlags);
}

void ClipFileSaving::beginSaveDialog(const FileDialogRequest& request, Answer done)
{
    beginDialog(true, request, std::move(done));
}

void ClipFileSaving::beginOpenDialog(const FileDialogRequest& request, Answer done)
{
    beginDialog(false, request, std::move(done));
}

void ClipFileSaving::beginDialog(bool save, const FileDialogRequest& request, Answer done)
{
    if (!m_dialogs) {
        if (done) done(std::nullopt);
        return;
    }
    setSavePanelOpen(true);
    auto answer = m_lifetime.bind([this, done = std::move(done)](std::optional<QString> path) {
        setSavePanelOpen(false);
        if (done) done(std::move(path));
    });
    if (save)
        m_dialogs->save(request, std::move(answer));
    else
        m_dialogs->open(request, std::move(answer));
}

QStringList ClipFileSaving::nameFiltersFor(const QString& extension)
{
    if (extension.isEmpty()) return {};
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return {};
    return {QStringLiteral("%1 (*.%2)").arg(type.comment(), extension)};
}

void ClipFileSaving::presentDataSavePanel(const PreviewDataFileExport& data)
{
    FileDialogRequest request;
    request.suggestedName = data.defaultFilename;
    request.nameFilters = nameFiltersFor(data.fileExtension);
    beginSaveDialog(request, [this, bytes = data.data](std::optional<QString> path) {
        if (!path) return;
        m_toasts.showToastKey(writeData(bytes, *path) ? kSaved : kCouldNotSave);
    });
}

void ClipFileSaving::presentFileCopyPanel(const std::vector<QString>& paths)
{
    if (paths.empty()) {
        m_toasts.showToastKey(kCouldNotSave);
        return;
    }
    if (paths.size() == 1) {
        FileDialogRequest request;
        request.suggestedName = QFileInfo(paths.front()).fileName();
        beginSaveDialog(request, [this, source = paths.front()](std::optional<QString> destination) {
            if (!destination) return;
            const auto copied = copyFile(source, *destination);
            if (!copied) {
                TulvoLog::plain(
                    QStringLiteral("[Tulvo][Save] copyFile failed source=%1 destination=%2 error=%3")
                        .arg(source, *destination, copied.error().description()));
                m_toasts.showToastKey(kCouldNotSave);
                return;
            }
            m_toasts.showToastKey(kSaved);
        });
        return;
    }
    FileDialogRequest request;
    request.chooseFolder = true;
    request.title = m_toasts.text(QStringLiteral("common.save"));
    beginOpenDialog(request, [this, sources = paths](std::optional<QString> folder) {
        if (!folder) return;
        const auto copied = copyFiles(sources, *folder);
        if (!copied) {
            TulvoLog::plain(QStringLiteral("[Tulvo][Save] copyFiles failed destinationDirectory=%1 error=%2")
                                .arg(*folder, copied.error().description()));
            m_toasts.showToastKey(kCouldNotSave);
            return;
        }
        m_toasts.showToastKey(kSaved);
    });
}

std::expected<QString, FileSaveFailure> ClipFileSaving::writeData(const QByteArray& data, const QString& path)
{
    if (!FileWriting::replace(path, data))
        return std::unexpected(FileSaveFailure{FileSaveError::writeFailed});
    return path;
}

std::expected<QString, FileSaveFailure> ClipFileSaving::copyFile(const QString& source,
                                                                 const QString& destination)
{
    const fs::path from = toPath(source);
    fs::path target = toPath(destination);
    std::error_code error;
    if (!fs::exists(from, error)) return std::unexpected(FileSaveFailure{FileSaveError::sourceMissing});
    // The same file under another path (a link, another spelling) must not be replaced by itself.
    std::error_code ignored;
    if (fs::equivalent(from, target, ignored)) {
        const QFileInfo chosen(destination);
        target = toPath(PreviewFileExport::uniqueDestinationPath(chosen.absolutePath(), chosen.fileName()));
    }
    return copyIntoPlace(from, target);
}

std::expected<std::vector<QString>, FileSaveFailure>
ClipFileSaving::copyFiles(const std::vector<QString>& sources, const QString& folder)
{
    std::vector<QString> written;
    for (const QString& source : sources) {
        const fs::path from = toPath(source);
        std::error_code error;
        if (!fs::exists(from, error)) return std::unexpected(FileSaveFailure{FileSaveError::sourceMissing});
        const QString target = PreviewFileExport::uniqueDestinationPath(folder, QFileInfo(source).fileName());
        auto copied = copyIntoPlace(from, toPath(target));
        if (!copied) return std::unexpected(copied.error());
        written.push_back(std::move(*copied));
    }
    return written;
}

} // namespace tulvo
