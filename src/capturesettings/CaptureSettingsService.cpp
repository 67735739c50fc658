#include "capturesettings/CaptureSettingsService.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "multimedia/LoadedMultimedia.h"
#include "platform/FileWorkspace.h"
#include "platform/OCREngine.h"
#include "presentationsettings/PresentationSettingsPage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>
#include <utility>

namespace tulvo {

namespace {

// Why a folder cannot take captures, before it is put in words on the main thread.
struct FolderIssue {
    enum class Kind { cannotCreate, notWritable };
    Kind kind;
    QString path;
    // The file system's reason (cannotCreate).
    QString reason;
};

std::optional<FolderIssue> folderIssue(const QString& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return FolderIssue{FolderIssue::Kind::cannotCreate, path, QString::fromStdString(error.message())};
    if (!QFileInfo(path).isDir()) return FolderIssue{FolderIssue::Kind::cannotCreate, path, {}};
    // Permissions alone do not say it (access lists, read-only mounts): try a file, removed at once.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".tulvo-write-check-XXXXXX")));
    if (!probe.open()) return FolderIssue{FolderIssue::Kind::notWritable, path, {}};
    return std::nullopt;
}

QString sentence(const FolderIssue& issue, const Localizer& texts)
{
    const QString shown = QDir::toNativeSeparators(issue.path);
    switch (issue.kind) {
    case FolderIssue::Kind::cannotCreate:
        return texts.text(QStringLiteral("capture.saveFolder.cannotCreate"), shown, issue.reason);
    case FolderIssue::Kind::notWritable:
        return texts.text(QStringLiteral("capture.saveFolder.notWritable"), shown);
    }
    return {};
}

std::vector<CaptureDevice> captureDevices(const std::vector<MediaInputDevice>& listed)
{
    std::vector<CaptureDevice> devices;
    devices.reserve(listed.size());
    for (const MediaInputDevice& device : listed)
        devices.push_back({device.id, device.name});
    return devices;
}

} // namespace

CaptureSettingsService::CaptureSettingsService(Deps deps) : m_deps(std::move(deps)) {}

CaptureSettingsService::~CaptureSettingsService() = default;

void CaptureSettingsService::listDevices(CaptureDeviceKind kind,
                                         std::function<void(std::vector<CaptureDevice>)> done)
{
    m_deps.mainQueue->async(m_lifetime, [this, kind, done = std::move(done)] {
        std::vector<CaptureDevice> devices;
        if (m_deps.multimedia)
            devices = captureDevices(kind == CaptureDeviceKind::audio ? m_deps.multimedia->audioInputs()
                                                                      : m_deps.multimedia->videoInputs());
        done(std::move(devices));
    });
}

void CaptureSettingsService::prepareCamera(std::function<void(bool usable)> done)
{
    m_deps.mainQueue->async(m_lifetime, [this, done = std::move(done)] {
        done(m_deps.multimedia && m_deps.multimedia->hasVideoInput());
    });
}

void CaptureSettingsService::installedRecognitionLanguages(
    std::function<void(std::optional<QStringList>)> done)
{
    auto answer = onMainThread<std::optional<QStringList>>(m_deps.mainQueue, m_lifetime, std::move(done));
    if (!m_deps.recognition) {
        answer(std::nullopt);
        return;
    }
    // Asking the engine opens its data folder: not on the GUI thread.
    m_deps.executor->post(
        [engine = m_deps.recognition, answer = std::move(answer)] { answer(engine->installedLanguages()); });
}

void CaptureSettingsService::chooseFolder(QWidget* parent, const QUrl& start,
                                          std::function<void(std::optional<QUrl> chosen)> done)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr,
                                   m_deps.texts.text(QStringLiteral("capture.saveFolder")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, m_deps.texts.text(QStringLiteral("capture.saveFolder.choose")));
    dialog->setSupportedSchemes({QStringLiteral("file")});
    if (start.isLocalFile()) dialog->setDirectoryUrl(start);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    // Exactly one answer: whichever of the two signals comes first takes the callback.
    auto answer =
        std::make_shared<std::function<void(std::optional<QUrl>)>>(m_lifetime.bind(std::move(done)));
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, answer] {
        if (!*answer) return;
        const QList<QUrl> chosen = dialog->selectedUrls();
        auto reply = std::exchange(*answer, {});
        reply(chosen.isEmpty() ? std::nullopt : std::optional<QUrl>(chosen.front()));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] {
        if (!*answer) return;
        std::exchange(*answer, {})(std::nullopt);
    });
    dialog->open();
}

void CaptureSettingsService::checkFolder(const QUrl& folder,
                                         std::function<void(std::optional<QString> problem)> done)
{
    auto answer = [this, done = std::move(done)](std::optional<FolderIssue> issue) {
        done(issue ? std::optional<QString>(sentence(*issue, m_deps.texts)) : std::nullopt);
    };
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) {
        const QString shown = folder.toDisplayString(QUrl::PreferLocalFile);
        m_deps.mainQueue->async(m_lifetime, [answer = std::move(answer), shown]() mutable {
            answer(FolderIssue{FolderIssue::Kind::notWritable, shown, {}});
        });
        return;
    }
    m_deps.executor->post(
        [path = QDir::cleanPath(folder.toLocalFile()),
         answer = onMainThread<std::optional<FolderIssue>>(m_deps.mainQueue, m_lifetime, std::move(answer))] {
            answer(folderIssue(path));
        });
}

void CaptureSettingsService::revealFolder(const QUrl& folder)
{
    if (!folder.isLocalFile()) return;
    // The file manager's bus call may take seconds; a desktop without one opens the enclosing folder.
    auto openEnclosing = onMainThread<bool>(m_deps.mainQueue, m_lifetime, [this, folder](bool shown) {
        if (shown) return;
        const QString enclosing = QFileInfo(QDir::cleanPath(folder.toLocalFile())).absolutePath();
        m_deps.files->openWithDefaultApplication(QUrl::fromLocalFile(enclosing));
    });
    m_deps.executor->post([files = m_deps.files, folder, openEnclosing = std::move(openEnclosing)] {
        openEnclosing(files->showItemsInFileManager({folder}));
    });
}

void CaptureSettingsService::presentationSettingsDidChange()
{
    if (m_deps.presentation) m_deps.presentation->settingsDidChange();
}

} // namespace tulvo
