#include "quicklook/QuickLookController.h"

#include "core/BackgroundExecutor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUuid>

#include <cstdlib>

namespace tulvo {

void QuickLookPresenter::beginPreviewPanelControl(QuickLookPanel& panel)
{
    const std::shared_ptr<QuickLookController> controller = m_controller.lock();
    if (!controller) return;
    panel.setDataSource(controller);
    panel.setDelegate(controller);
}

void QuickLookPresenter::endPreviewPanelControl(QuickLookPanel&)
{
    if (const std::shared_ptr<QuickLookController> controller = m_controller.lock())
        controller->handleClose();
}

QuickLookController::QuickLookController(std::shared_ptr<MainQueue> mainQueue,
                                         std::shared_ptr<BackgroundExecutor> executor,
                                         QuickLookPanelAccess panels,
                                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                         QString temporaryRoot)
    : m_mainQueue(std::move(mainQueue)), m_executor(std::move(executor)), m_panels(std::move(panels)),
      m_fileAccess(std::move(fileAccess)), m_temporaryRoot(std::move(temporaryRoot))
{
}

QuickLookController::~QuickLookController()
{
    removeTemporaryFolder();
    if (m_access) m_access->stop();
}

QString QuickLookController::defaultTemporaryRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
    return QDir::tempPath();
}

QString QuickLookController::sanitizedExtension(const QString& ext)
{
    QString kept;
    for (const QChar c : ext) {
        if (kept.size() >= maxExtensionLength) break;
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) kept.append(c);
    }
    return kept;
}

bool QuickLookController::isVisible() const
{
    QuickLookPanel* panel = m_panels.existing ? m_panels.existing() : nullptr;
    return panel != nullptr && panel->isPanelVisible();
}

void QuickLookController::toggle(PayloadProvider payloadProvider)
{
    if (isVisible()) {
        m_panels.existing()->orderOut();
        return;
    }
    if (!payloadProvider) return;
    // The pending preview keeps the controller alive; the payload is taken on the main thread whatever
    // thread the provider answers on.
    std::shared_ptr<QuickLookController> self = shared_from_this();
    std::shared_ptr<MainQueue> queue = m_mainQueue;
    payloadProvider([self = std::move(self), queue = std::move(queue)](QuickLookPayload payload) mutable {
        queue->async([self = std::move(self), payload = std::move(payload)] { self->open(payload); });
    });
}

// What a write on the executor did.
struct QuickLookController::Written {
    // Where the file went (none when no folder could be made), and whether the write made the folder.
    std::optional<QString> folder;
    bool madeFolder = false;
    // None when the file could not be written.
    std::optional<QUrl> url;
};

void QuickLookController::open(const QuickLookPayload& payload)
{
    if (const auto* files = std::get_if<QuickLookPayload::Files>(&payload.value)) {
        if (files->urls.empty()) return;
        ++m_generation;
        show(files->urls);
        return;
    }
    const auto* data = std::get_if<QuickLookPayload::Data>(&payload.value);
    if (data == nullptr) return;
    const std::uint64_t generation = ++m_generation;
    // The write holds values only; the hop back keeps the controller, as a pending payload does, and
    // hands it on so that the controller is never released on the executor's thread.
    m_executor->post([self = shared_from_this(), queue = m_mainQueue, root = m_temporaryRoot,
                      folder = m_tempDir, data = *data, generation]() mutable {
        Written result = writeTemporaryFile(root, folder, data);
        queue->async([self = std::move(self), generation, result = std::move(result), title = data.title] {
            self->written(generation, result, title);
        });
    });
}

void QuickLookController::written(std::uint64_t generation, Written result, const QString& title)
{
    if (generation != m_generation) {
        // Overtaken by a newer preview or a close: the file goes, with the folder when it was made for it.
        if (result.madeFolder && result.folder)
            removeLater({*result.folder});
        else if (result.url)
            removeLater({result.url->toLocalFile()});
        return;
    }
    if (result.madeFolder) {
        // A new folder is made only when the one known is gone from disk.
        if (m_tempDir && m_tempDir != result.folder) removeLater({*m_tempDir});
        m_tempDir = result.folder;
    }
    if (result.url) show({*result.url}, title);
}

void QuickLookController::show(const std::vector<QUrl>& urls, const QString& title)
{
    if (m_access) m_access->stop();
    std::vector<QString> paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
    m_access = m_fileAccess->begin(paths);
    m_items.clear();
    for (const QUrl& url : m_access->urls())
        m_items.emplace_back(url, title);
    QuickLookPanel& panel = m_panels.panel();
    panel.makeKeyAndOrderFront();
    panel.reloadData();
}

std::optional<QString> QuickLookController::makeTemporaryFolder(const QString& root)
{
    // A missing root is made; a failure shows up as mkdtemp's.
    QDir().mkpath(root);
    QByteArray pattern =
        QFile::encodeName(QDir(root).filePath(QString::fromUtf16(temporaryFolderPrefix) + u"-XXXXXX"_qs));
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return QFile::decodeName(pattern);
}

QuickLookController::Written QuickLookController::writeTemporaryFile(const QString& root,
                                                                     const std::optional<QString>& folder,
                                                                     const QuickLookPayload::Data& data)
{
    Written result;
    if (folder && QFileInfo(*folder).isDir()) {
        result.folder = folder;
    } else {
        result.folder = makeTemporaryFolder(root);
        result.madeFolder = result.folder.has_value();
    }
    if (!result.folder) return result;
    const QString ext = sanitizedExtension(data.ext);
    QString name = QString::fromUtf16(temporaryFilePrefix) +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!ext.isEmpty()) name += u'.' + ext;
    const QString path = QDir(*result.folder).filePath(name);
    // The name is built here from a UUID and letters and digits; check anyway that it stays inside.
    if (QFileInfo(path).absolutePath() != QFileInfo(*result.folder).absoluteFilePath()) return result;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return result;
    }
    const bool written = file.write(data.bytes) == data.bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return result;
    }
    result.url = QUrl::fromLocalFile(path);
    return result;
}

void QuickLookController::removeLater(std::vector<QString> paths) const
{
    m_executor->post([paths = std::move(paths)] {
        for (const QString& path : paths) {
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    });
}

void QuickLookController::removeTemporaryFolder()
{
    if (!m_tempDir) return;
    // Failures, such as a folder already gone, are of no consequence.
    QDir(*m_tempDir).removeRecursively();
    m_tempDir.reset();
}

void QuickLookController::handleClose()
{
    // A write under way shows nothing now.
    ++m_generation;
    removeTemporaryFolder();
    if (m_access) {
        m_access->stop();
        m_access.reset();
    }
    m_items.clear();
    if (onClose) onClose();
}

qsizetype QuickLookController::numberOfPreviewItems() const
{
    return qsizetype(m_items.size());
}

std::optional<QuickLookItem> QuickLookController::previewItemAt(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_items.size())) return std::nullopt;
    return m_items[std::size_t(index)];
}

bool QuickLookController::handlePreviewPanelEvent(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress) return false;
    if (static_cast<const QKeyEvent&>(event).key() != Qt::Key_Space) return false;
    if (QuickLookPanel* panel = m_panels.existing ? m_panels.existing() : nullptr) panel->orderOut();
    return true;
}

} // namespace tulvo
