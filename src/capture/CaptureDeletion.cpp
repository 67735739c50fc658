#include "capture/CaptureDeletion.h"

#include "capture/CaptureFileSettings.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tulvo {

namespace capture_deletion_detail {

// The folder that holds the user's trash ($XDG_DATA_HOME), made when missing. Qt's trash gives up
// on a data folder that does not exist yet, and then files what it moves under the working folder
// instead: nothing is moved without this folder.
bool ensureTrashHome()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return !dataHome.isEmpty() && QDir().mkpath(dataHome);
}

} // namespace capture_deletion_detail

CaptureDeletion::CaptureDeletion(const SecurityScopedFileAccess& fileAccess, BackgroundExecutor& executor,
                                 MainQueue& mainQueue, const Localizer& texts)
    : m_fileAccess(fileAccess), m_executor(executor), m_mainQueue(mainQueue), m_texts(texts)
{
}

bool CaptureDeletion::isConfirmationSuppressed(const CaptureFileSettings& settings)
{
    return settings.deleteSkipsConfirmation;
}

CaptureDeletion::Confirmation CaptureDeletion::confirmation(const std::vector<QUrl>& files) const
{
    Confirmation texts;
    texts.message =
        files.size() == 1
            ? m_texts.text(QStringLiteral("delete.confirm.title.one"), files.front().fileName())
            : m_texts.text(QStringLiteral("delete.confirm.title.many"), static_cast<qint64>(files.size()));
    texts.informativeText = m_texts.text(QStringLiteral("delete.confirm.body"));
    texts.trashButton = m_texts.text(QStringLiteral("delete.confirm.trash"));
    texts.cancelButton = m_texts.text(QStringLiteral("common.cancel"));
    texts.suppressionLabel = m_texts.text(QStringLiteral("delete.confirm.dontAsk"));
    return texts;
}

void CaptureDeletion::trash(const std::vector<QUrl>& files, Confirming& asker, SettingsService& settings,
                            Completion completion)
{
    if (files.empty()) {
        completion(false);
        return;
    }
    if (isConfirmationSuppressed(settings.current<CaptureFileSettings>())) {
        moveToTrash(files, std::move(completion));
        return;
    }
    asker.confirm(confirmation(files),
                  m_lifetime.bind([this, files, &settings, completion = std::move(completion)](Reply reply) {
                      if (reply.suppressFutureConfirmations)
                          settings.set(&CaptureFileSettings::deleteSkipsConfirmation, true);
                      if (reply.trash)
                          moveToTrash(files, completion);
                      else
                          completion(false);
                  }));
}

void CaptureDeletion::trashWithoutAsking(const std::vector<QUrl>& files, Completion completion)
{
    if (files.empty()) {
        completion(false);
        return;
    }
    moveToTrash(files, std::move(completion));
}

void CaptureDeletion::moveToTrash(const std::vector<QUrl>& files, Completion completion)
{
    std::vector<QString> paths;
    paths.reserve(files.size());
    for (const QUrl& file : files)
        paths.push_back(file.toLocalFile());
    // The move may wait on a slow disk or another file system's trash: off the main thread.
    auto done = m_lifetime.bind([completion = std::move(completion)](bool moved) { completion(moved); });
    m_executor.post([paths, done, &fileAccess = m_fileAccess, &mainQueue = m_mainQueue]() mutable {
        const SecurityScopedFileAccess::Handle handle = fileAccess.begin(paths);
        const bool trashReady = capture_deletion_detail::ensureTrashHome();
        bool moved = trashReady;
        for (const SecurityScopedFileAccess::Access& access : handle.accesses) {
            const QString path = access.url.toLocalFile();
            // A file that is not there cannot be trashed; nor can anything named by no local path.
            if (!trashReady || path.isEmpty() || !QFileInfo(path).exists() || !QFile::moveToTrash(path))
                moved = false;
        }
        mainQueue.async([handle, done, moved]() mutable {
            handle.stop();
            done(moved);
        });
    });
}

} // namespace tulvo
