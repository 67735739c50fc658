#include "history/CaptureServices.h"

#include "core/AttachmentStoring.h"
#include "core/CaptureConfig.h"
#include "core/Clock.h"
#include "core/MainQueue.h"
#include "core/StoreFailureCause.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "history/FileBookmarkStoreAdapter.h"
#include "localization/Localizer.h"
#include "media/ClipThumbnailer.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pasteboard/PasteboardOpening.h"
#include "pasteboard/PasteboardReader.h"
#include "pasteboard/SystemPasteboardSource.h"
#include "pasteboard/WatchedClipboard.h"
#include "platform/GeneralPasteboard.h"
#include "product/BuildTarget.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/FileBookmarkStore.h"
#include "storage/Migrations.h"
#include "storage/PrivateFiles.h"
#include "storage/TulvoDatabase.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tulvo {

namespace {

// Makes the folder 0700, or narrows the one already there. False only when there is no folder to
// use; a mode that cannot be changed, or a symbolic link that is not followed, is logged and the
// folder used as it is.
bool makeHistoryFolderPrivate(const QString& path)
{
    auto outcome = PrivateFiles::folder(path);
    if (!outcome) {
        LaunchDiagnostics::log(QStringLiteral("store"), QStringLiteral("cannot make private: ") + path +
                                                            QStringLiteral(" errno=") +
                                                            QString::number(outcome.error()));
        return QFileInfo(path).isDir();
    }
    if (*outcome == PrivateFiles::Outcome::privateNow) return true;
    LaunchDiagnostics::log(QStringLiteral("store"), QStringLiteral("mode left alone: ") + path);
    return QFileInfo(path).isDir();
}

// The attachment folder of a history that must not be written: reads go through, and every write
// is refused as the database refuses its own.
class ReadOnlyAttachments final : public AttachmentStoring {
public:
    ReadOnlyAttachments(std::shared_ptr<AttachmentStoring> files, const db::Error& refusal)
        : m_files(std::move(files)), m_refusal(StoreFailure::database(refusal.code, refusal.message))
    {
    }

    StoreResult<QString> put(const QByteArray&, const QString&) override
    {
        return std::unexpected(m_refusal);
    }
    StoreResult<QByteArray> read(const QString& path) override { return m_files->read(path); }
    StoreResult<QByteArray> readPrefix(const QString& path, std::int64_t maxBytes) override
    {
        return m_files->readPrefix(path, maxBytes);
    }
    StoreResult<QByteArray> readRange(const QString& path, std::int64_t offset,
                                      std::int64_t maxBytes) override
    {
        return m_files->readRange(path, offset, maxBytes);
    }
    StoreResult<void> release(const QString&) override { return std::unexpected(m_refusal); }
    StoreResult<std::int64_t> sweepOrphans(const QSet<QString>&) override
    {
        return std::unexpected(m_refusal);
    }

private:
    std::shared_ptr<AttachmentStoring> m_files;
    StoreFailure m_refusal;
};

} // namespace

QString HistoryOpenFailure::description() const
{
    return detail.isEmpty() ? rawName(error) : rawName(error) + QStringLiteral(": ") + detail;
}

QString HistoryOpenFailure::text(const Localizer& texts) const
{
    switch (error) {
    case HistoryOpenError::noDataFolder: return texts.text(QStringLiteral("error.dataFolder.none"));
    case HistoryOpenError::dataFolderNotMade:
        return texts.text(QStringLiteral("error.dataFolder.create"), detail);
    case HistoryOpenError::thumbnailsFolderNotMade:
        return texts.text(QStringLiteral("error.thumbnails.create"), detail);
    case HistoryOpenError::attachmentsUnavailable:
        return texts.text(QStringLiteral("error.attachments.open"), detail);
    case HistoryOpenError::databaseUnavailable:
        return texts.text(QStringLiteral("error.database.open"), detail);
    case HistoryOpenError::migrationFailed:
        return texts.text(QStringLiteral("error.database.migrate"), detail);
    }
    return texts.text(QStringLiteral("error.database.open"), detail);
}

QString CaptureServices::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::expected<CaptureServices::History, HistoryOpenFailure>
CaptureServices::openHistory(const QString& dataFolder, std::shared_ptr<const Clock> clock,
                             std::shared_ptr<BackgroundExecutor> executor)
{
    using Error = HistoryOpenError;
    const auto fail = [](Error error, QString detail = {}) {
        return std::unexpected(HistoryOpenFailure{error, std::move(detail)});
    };
    if (dataFolder.isEmpty()) return fail(Error::noDataFolder);
    const QString folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QDir dir(folder);
    // Only the user may look into the history, also when an older version left it open to others.
    if (!QDir().mkpath(QFileInfo(folder).path()) || !makeHistoryFolderPrivate(folder))
        return fail(Error::dataFolderNotMade, folder);

    const QString thumbs = dir.filePath(QString::fromLatin1(kThumbnailsFolderName));
    if (!makeHistoryFolderPrivate(thumbs)) return fail(Error::thumbnailsFolderNotMade, thumbs);

    const QString attachmentsFolder = dir.filePath(QString::fromLatin1(kAttachmentsFolderName));
    if (!makeHistoryFolderPrivate(attachmentsFolder))
        return fail(Error::attachmentsUnavailable, attachmentsFolder);
    auto attachments = AttachmentStore::open(attachmentsFolder);
    if (!attachments) return fail(Error::attachmentsUnavailable, attachments.error().description());

    const QString databasePath = dir.filePath(QString::fromLatin1(kDatabaseFileName));
    auto pool = TulvoDatabase::makePool(databasePath, executor);
    if (!pool) return fail(Error::databaseUnavailable, pool.error().description());
    History history;
    std::shared_ptr<AttachmentStoring> attachmentFiles = std::move(*attachments);
    if (auto migrated = Migrations::migrate(**pool); !migrated) {
        if (migrated.error().code != kNewerVersionCode)
            return fail(Error::migrationFailed, migrated.error().description());
        // A newer version's history is not this version's to change: it is only read.
        pool->reset();
        pool = TulvoDatabase::makeReadOnlyPool(databasePath, migrated.error(), std::move(executor));
        if (!pool) return fail(Error::databaseUnavailable, pool.error().description());
        attachmentFiles = std::make_shared<ReadOnlyAttachments>(std::move(attachmentFiles), migrated.error());
        history.readOnly = true;
    }

    history.pool = *pool;
    history.fileBookmarks = std::make_shared<FileBookmarkStore>(history.pool, clock);
    // The store itself opens the files of file clips through bookmarks only where that is needed.
    history.store = std::make_shared<ClipStoreSQLite>(
        history.pool, std::move(clock), thumbs, std::move(attachmentFiles),
        BuildTarget::current().needsSecurityScopedFileAccess() ? history.fileBookmarks : nullptr);
    return history;
}

CaptureServices::HistoryOpening
CaptureServices::openHistoryAhead(const QString& dataFolder, std::shared_ptr<const Clock> clock,
                                  std::shared_ptr<BackgroundExecutor> executor)
{
    return std::async(std::launch::async,
                      [dataFolder, clock = std::move(clock), executor = std::move(executor)] {
                          return openHistory(dataFolder, clock, executor);
                      });
}

CaptureServices::CaptureServices(Deps deps, Reporter report, const QString& dataFolder,
                                 HistoryOpening opening)
    : m_deps(std::move(deps)), m_report(std::move(report))
{
    // The clipboard as watched since the services were made (or from here on, when they watch
    // none): a copy made while the program starts, even before the clipboard was opened, is new to
    // recording, which takes it when it starts; so is what the clipboard holds when recording starts.
    if (m_deps.watchedClipboard) {
        m_watchedPasteboard = m_deps.watchedClipboard->pasteboard;
        m_watchedFromCount = m_deps.watchedClipboard->fromCount;
    } else {
        m_watchedPasteboard = m_deps.platform->openPasteboard();
        if (m_watchedPasteboard) m_watchedFromCount = (*m_watchedPasteboard)->watchFromCount();
    }
    const Localizer& texts = *m_deps.texts;
    auto history = LaunchDiagnostics::step(
        QStringLiteral("bootstrapStore"), [&]() -> std::expected<History, StartupFailure> {
            LaunchDiagnostics::log(QStringLiteral("store"), QStringLiteral("support=") + dataFolder);
            auto opened =
                opening.valid() ? opening.get() : openHistory(dataFolder, m_deps.clock, m_deps.executor);
            if (!opened) return std::unexpected(StartupFailure{opened.error().text(texts)});
            return std::move(*opened);
        });
    if (!history) {
        m_historyFailure = history.error().message;
        if (m_report)
            m_report(texts.text(QStringLiteral("app.historyUnavailable"), history.error().message,
                                LaunchDiagnostics::logURL().toLocalFile()));
        return;
    }
    m_history = std::move(*history);
    if (m_history.readOnly) {
        m_ingestState = IngestState::refusing(StoreFailureCause::newerVersion);
        if (m_report) m_report(texts.text(QStringLiteral("app.historyReadOnly")));
    }
    m_deps.fileAccess->setStore(
        std::make_shared<FileBookmarkStoreAdapter>(m_history.fileBookmarks, m_deps.clock));
}

CaptureServices::CaptureServices(Deps deps, Reporter report, const CaptureConfig& config,
                                 const QString& dataFolder)
    : CaptureServices(std::move(deps), std::move(report), dataFolder)
{
    if (!m_history.store) return;
    LaunchDiagnostics::step(QStringLiteral("startCapture"), [&] { return startRecording(config); });
}

CaptureServices::~CaptureServices()
{
    shutdown();
}

std::expected<void, StartupFailure> CaptureServices::startRecording(const CaptureConfig& config)
{
    if (!m_history.store || m_monitor) return {};
    auto started = startMonitor(config);
    if (!started) {
        m_recordingFailure = started.error().message;
        if (m_report)
            m_report(m_deps.texts->text(QStringLiteral("app.copiesNotRecorded"), *m_recordingFailure));
    }
    return started;
}

std::expected<void, StartupFailure> CaptureServices::startMonitor(const CaptureConfig& config)
{
    if (!m_watchedPasteboard) return std::unexpected(StartupFailure{m_watchedPasteboard.error()});
    auto workspace = m_deps.platform->openWorkspace();
    if (!workspace) return std::unexpected(StartupFailure{workspace.error()});
    m_pasteboard = *m_watchedPasteboard;
    m_workspace = std::move(*workspace);

    // Every read of copied files keeps access to them where the channel needs bookmarks.
    auto source = std::make_shared<SystemPasteboardSource>(
        m_pasteboard, m_workspace, [fileAccess = m_deps.fileAccess](const std::vector<Representation>& read) {
            fileAccess->captureFromPasteboard(read);
        });
    // Copies made since the clipboard was first watched are taken at start.
    m_monitor = std::make_unique<ClipboardMonitor>(std::move(source), PasteboardReader(), m_history.store,
                                                   m_deps.clock, config, *m_deps.ownWrites, *m_deps.executor,
                                                   nullptr, m_watchedFromCount);
    // Thumbnails are made after each copy is stored, on a queue of their own; the thumbnailer goes
    // with the monitor's callback. The owner hears of the copy on the main thread.
    auto thumbnails =
        std::make_shared<ClipThumbnailer>(m_history.store, *m_deps.executor, kThumbnailMaxPixel);
    m_monitor->onCaptured = [thumbnails, stored = onMainThread<ClipItem>(m_deps.mainQueue, m_lifetime,
                                                                         [this](const ClipItem& item) {
                                                                             m_storedObservers.notify(item);
                                                                         })](const ClipItem& item) {
        thumbnails->scheduleIfNeeded(item);
        stored(item);
    };
    // The state comes on the ingest queue; the owner hears of it on the main thread.
    m_monitor->ingestQueue().onStateChanged =
        onMainThread<IngestState>(m_deps.mainQueue, m_lifetime, [this](const IngestState& state) {
            if (state == m_ingestState) return;
            m_ingestState = state;
            m_ingestStateObservers.notify(m_ingestState);
        });
    m_monitor->start();
    return {};
}

void CaptureServices::shutdown()
{
    if (m_monitor) {
        m_monitor->shutdown();
        m_monitor->waitForPendingIngests();
        m_monitor.reset();
    }
}

} // namespace tulvo
