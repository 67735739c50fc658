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
    const std::shared_ptr<QuickLookController> controller = controller_.lock();
    if (!controller) return;
    panel.setDataSource(controller);
    panel.setDelegate(controller);
}

void QuickLookPresenter::endPreviewPanelControl(QuickLookPanel&)
{
    if (const std::shared_ptr<QuickLookController> controller = controller_.lock()) controller->handleClose();
}

QuickLookController::QuickLookController(std::shared_ptr<MainQueue> mainQueue, QuickLookPanelAccess panels,
                                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                         QString temporaryRoot)
    : mainQueue_(std::move(mainQueue)), panels_(std::move(panels)), fileAccess_(std::move(fileAccess)),
      temporaryRoot_(std::move(temporaryRoot))
{
}

QuickLookController::~QuickLookController()
{
    removeTemporaryFolder();
    if (access_) access_->stop();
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
    QuickLookPanel* panel = panels_.existing ? panels_.existing() : nullptr;
    return panel != nullptr && panel->isPanelVisible();
}

void QuickLookController::toggle(PayloadProvider payloadProvider)
{
    if (isVisible()) {
        panels_.existing()->orderOut();
        return;
    }
    if (!payloadProvider) return;
    // The pending preview keeps the controller alive; the payload is taken on the main thread whatever
    // thread the provider answers on.
    std::shared_ptr<QuickLookController> self = shared_from_this();
    std::shared_ptr<MainQueue> queue = mainQueue_;
    payloadProvider([self = std::move(self), queue = std::move(queue)](QuickLookPayload payload) mutable {
        queue->async([self = std::move(self), payload = std::move(payload)] { self->open(payload); });
    });
}

void QuickLookController::open(const QuickLookPayload& payload)
{
    const std::vector<QUrl> urls = materialize(payload);
    if (urls.empty()) return;
    if (access_) access_->stop();
    std::vector<QString> paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
    access_ = fileAccess_->begin(paths);
    items_.clear();
    for (const QUrl& url : access_->urls())
        items_.emplace_back(url);
    QuickLookPanel& panel = panels_.panel();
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
    if (tempDir_ && QFileInfo(*tempDir_).isDir()) return tempDir_;
    // A missing root is made; a failure shows up as mkdtemp's.
    QDir().mkpath(temporaryRoot_);
    QByteArray pattern = QFile::encodeName(
        QDir(temporaryRoot_).filePath(QString::fromUtf16(temporaryFolderPrefix) + u"-XXXXXX"_qs));
    if (::mkdtemp(pattern.data()) == nullptr) {
        tempDir_.reset();
        return std::nullopt;
    }
    tempDir_ = QFile::decodeName(pattern);
    return tempDir_;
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
    if (!tempDir_) return;
    // Failures, such as a folder already gone, are of no consequence.
    QDir(*tempDir_).removeRecursively();
    tempDir_.reset();
}

void QuickLookController::handleClose()
{
    removeTemporaryFolder();
    if (access_) {
        access_->stop();
        access_.reset();
    }
    items_.clear();
    if (onClose) onClose();
}

qsizetype QuickLookController::numberOfPreviewItems() const
{
    return qsizetype(items_.size());
}

std::optional<QuickLookItem> QuickLookController::previewItemAt(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(items_.size())) return std::nullopt;
    return items_[std::size_t(index)];
}

bool QuickLookController::handlePreviewPanelEvent(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress) return false;
    if (static_cast<const QKeyEvent&>(event).key() != Qt::Key_Space) return false;
    if (QuickLookPanel* panel = panels_.existing ? panels_.existing() : nullptr) panel->orderOut();
    return true;
}

} // namespace tulvo
