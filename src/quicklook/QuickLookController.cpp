#include "quicklook/QuickLookController.h"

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
    if (const std::shared_ptr<QuickLookController> controller = m_controller.lock()) controller->handleClose();
}

QuickLookController::QuickLookController(std::shared_ptr<MainQueue> mainQueue, QuickLookPanelAccess panels,
                                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                         QString temporaryRoot)
    : m_mainQueue(std::move(mainQueue)), m_panels(std::move(panels)), m_fileAccess(std::move(fileAccess)),
      m_temporaryRoot(std::move(temporaryRoot))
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

void QuickLookController::open(const QuickLookPayload& payload)
{
    const std::vector<QUrl> urls = materialize(payload);
    if (urls.empty()) return;
    if (m_access) m_access->stop();
    std::vector<QString> paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
    m_access = m_fileAccess->begin(paths);
    m_items.clear();
    for (const QUrl& url : m_access->urls())
        m_items.emplace_back(url);
    QuickLookPanel& panel = m_panels.panel();
    panel.makeKeyAndOrderFront();
    panel.reloadData();
}

std::vector<QUrl> QuickLookController::materialize(const QuickLookPayload& payload)
{
    if (const auto* files = std::get_if<QuickLookPayload::Files>(&payload.value)) return files->urls;
    if (const auto* data = std::get_if<QuickLookPayload::Data>(&payload.value)) {
        if (std::optional<QUrl> url = writeTemporaryFile(*data)) return {*url};
    }
    return {};
}

std::optional<QString> QuickLookController::ensureTemporaryFolder()
{
    if (m_tempDir && QFileInfo(*m_tempDir).isDir()) return m_tempDir;
    // A missing root is made; a failure shows up as mkdtemp's.
    QDir().mkpath(m_temporaryRoot);
    QByteArray pattern = QFile::encodeName(
        QDir(m_temporaryRoot).filePath(QString::fromUtf16(temporaryFolderPrefix) + u"-XXXXXX"_qs));
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_tempDir.reset();
        return std::nullopt;
    }
    m_tempDir = QFile::decodeName(pattern);
    return m_tempDir;
}

std::optional<QUrl> QuickLookController::writeTemporaryFile(const QuickLookPayload::Data& data)
{
    const std::optional<QString> folder = ensureTemporaryFolder();
    if (!folder) return std::nullopt;
    const QString ext = sanitizedExtension(data.ext);
    QString name = QString::fromUtf16(temporaryFilePrefix) +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!ext.isEmpty()) name += u'.' + ext;
    const QString path = QDir(*folder).filePath(name);
    // The name is built here from a UUID and letters and digits; check anyway that it stays inside.
    if (QFileInfo(path).absolutePath() != QFileInfo(*folder).absoluteFilePath()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return std::nullopt;
    }
    const bool written = file.write(data.bytes) == data.bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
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
