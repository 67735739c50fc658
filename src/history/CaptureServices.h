#pragma once

// What the application builds at start-up to keep the clipboard history: the history store in the
// data folder and the clipboard monitor that records every copy. Each stored copy and each change
// of whether copies reach the history is an event features subscribe to (HistoryEvents). Problems
// are told through a reporter; the application keeps running with what could be started (no
// history without a store, no recording without a display).
// A history that a newer version of the program wrote is opened read-only: it can be read, and
// every copy is refused (and logged) instead of being written into it.
//
// Lives on the main thread for the life of the application; destroying it stops recording and lets
// every copy already read be stored first.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/NameTable.h"
#include "core/Observers.h"
#include "diagnostics/StartupFailure.h"
#include "pasteboard/HistoryEvents.h"
#include "pasteboard/IngestState.h"

#include <QString>

#include <expected>
#include <functional>
#include <future>
#include <memory>

namespace tulvo {

namespace db {
class Pool;
}
class BackgroundExecutor;
struct CaptureConfig;
class Clock;
class ClipboardMonitor;
class ClipStoreSQLite;
class FileBookmarkStore;
class GeneralPasteboard;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteboardOpening;
class SecurityScopedFileAccess;
struct WatchedClipboard;
class Workspace;

// Why the history could not be opened.
enum class HistoryOpenError {
    noDataFolder,            // no data folder is known
    dataFolderNotMade,       // the data folder could not be created
    thumbnailsFolderNotMade, // its thumbnail folder could not be created
    attachmentsUnavailable,  // its attachment folder could not be created or opened
    databaseUnavailable,     // the database could not be opened
    migrationFailed,         // the database could not be brought to the current layout
};

inline constexpr auto kHistoryOpenErrorNames = makeNameTable<HistoryOpenError>({
    {HistoryOpenError::noDataFolder, u"noDataFolder"},
    {HistoryOpenError::dataFolderNotMade, u"dataFolderNotMade"},
    {HistoryOpenError::thumbnailsFolderNotMade, u"thumbnailsFolderNotMade"},
    {HistoryOpenError::attachmentsUnavailable, u"attachmentsUnavailable"},
    {HistoryOpenError::databaseUnavailable, u"databaseUnavailable"},
    {HistoryOpenError::migrationFailed, u"migrationFailed"},
});
constexpr const auto& nameTable(std::type_identity<HistoryOpenError>)
{
    return kHistoryOpenErrorNames;
}

struct HistoryOpenFailure {
    HistoryOpenError error = HistoryOpenError::databaseUnavailable;
    // The folder concerned, or the lower layer's own description; empty for noDataFolder.
    QString detail;

    bool operator==(const HistoryOpenFailure&) const = default;
    // "<error>: <detail>", for logs and tests.
    QString description() const;
    // The words shown to people, from the language tables.
    QString text(const Localizer& texts) const;
};

// What the history is opened and recorded with. Each is kept for as long as the services.
struct CaptureServicesDeps {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<const Localizer> texts;
    // The clipboard and workspace recording reads; kept for as long as the monitor and the
    // services opened from it use them.
    std::shared_ptr<PasteboardOpening> platform;
    // Every writer to the general clipboard and the monitor share it.
    std::shared_ptr<OwnPasteboardLedger> ownWrites;
    // Gets the history's bookmark store once the history is open.
    std::shared_ptr<SecurityScopedFileAccess> fileAccess;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<MainQueue> mainQueue;
    // The clipboard as watched since earlier; none: the platform's, watched from construction on.
    std::shared_ptr<const WatchedClipboard> watchedClipboard;
};

class CaptureServices final : public HistoryEvents {
public:
    using Reporter = std::function<void(const QString&)>;
    using Deps = CaptureServicesDeps;

    // File and folder names inside the data folder.
    static constexpr auto kDatabaseFileName = "Tulvo.sqlite";
    static constexpr auto kThumbnailsFolderName = "thumbs";
    static constexpr auto kAttachmentsFolderName = "attachments";
    // Largest side of the thumbnails of copied images.
    static constexpr int kThumbnailMaxPixel = 480;

    // The opened history and the pieces it is made of.
    struct History {
        std::shared_ptr<db::Pool> pool;
        std::shared_ptr<FileBookmarkStore> fileBookmarks;
        std::shared_ptr<ClipStoreSQLite> store;
        // A newer version wrote it: it is read and never written.
        bool readOnly = false;
    };

    // The application's data folder ($XDG_DATA_HOME/Tulvo by default).
    static QString defaultDataFolder();

    // Opens the history in `dataFolder`, creating what is missing: the folder itself (private to
    // the user), its thumbnail and attachment folders, and the database brought to the current
    // layout. Clips and bookmarks are stamped by `clock`; the history's observations re-read on
    // `executor` (without one, on a worker of the database's own). A database that a newer version
    // wrote is opened read-only instead of being migrated (History::readOnly).
    static std::expected<History, HistoryOpenFailure>
    openHistory(const QString& dataFolder, std::shared_ptr<const Clock> clock,
                std::shared_ptr<BackgroundExecutor> executor = nullptr);

    // The history as it is being opened on a thread of its own, so the process can do the rest of
    // its start-up meanwhile.
    using HistoryOpening = std::shared_future<std::expected<History, HistoryOpenFailure>>;
    // Starts opening the history in `dataFolder` as openHistory() does, on a thread of its own.
    static HistoryOpening openHistoryAhead(const QString& dataFolder, std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<BackgroundExecutor> executor);

    // Opens the platform's clipboard first, so that copies are counted from then on, then the
    // history, whose bookmark table becomes the bookmark store of the application's file access
    // (the launch step "bootstrapStore"); with `opening` (of the history in `dataFolder`), the
    // step waits for it instead. Recording starts with startRecording().
    CaptureServices(Deps deps, Reporter report, const QString& dataFolder, HistoryOpening opening = {});
    // Opens the history as above, then starts recording copies from the platform's clipboard as
    // `config` says (the launch step "startCapture").
    CaptureServices(Deps deps, Reporter report, const CaptureConfig& config,
                    const QString& dataFolder = defaultDataFolder());
    ~CaptureServices() override;

    // Starts the monitor that records every copy as `config` says, beginning with the copies made
    // since the clipboard was opened; a clipboard that could not be opened is reported. Nothing
    // without a history, or when recording has started already. The failure, for the launch log.
    std::expected<void, StartupFailure> startRecording(const CaptureConfig& config);

    CaptureServices(const CaptureServices&) = delete;
    CaptureServices& operator=(const CaptureServices&) = delete;

    // Each is null when it could not be built.
    const std::shared_ptr<ClipStoreSQLite>& store() const { return m_history.store; }
    // Why the history could not be opened, in words for people; none when it is open.
    const std::optional<QString>& historyFailure() const { return m_historyFailure; }
    // Why recording could not start (the clipboard could not be opened, ...); none while it could.
    const std::optional<QString>& recordingFailure() const { return m_recordingFailure; }
    ClipboardMonitor* monitor() const { return m_monitor.get(); }
    // The clipboard the monitor reads; null without a display.
    const std::shared_ptr<GeneralPasteboard>& pasteboard() const { return m_pasteboard; }

    // Stops recording and waits until every copy already read is stored. Idempotent.
    void shutdown();

    // HistoryEvents. Whether copies reach the history: refusing from the start for a read-only
    // history, and as the history takes or refuses copies after that.
    const IngestState& ingestState() const override { return m_ingestState; }
    Subscription subscribeIngestState(std::function<void(const IngestState&)> observer) override
    {
        return m_ingestStateObservers.subscribe(std::move(observer));
    }
    Subscription subscribeStored(std::function<void(const ClipItem&)> observer) override
    {
        return m_storedObservers.subscribe(std::move(observer));
    }

private:
    std::expected<void, StartupFailure> startMonitor(const CaptureConfig& config);

    Deps m_deps;
    Reporter m_report;
    History m_history;
    std::optional<QString> m_historyFailure;
    std::optional<QString> m_recordingFailure;
    // The clipboard as first watched, and its change count then.
    std::expected<std::shared_ptr<GeneralPasteboard>, QString> m_watchedPasteboard;
    int m_watchedFromCount = 0;
    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    IngestState m_ingestState;
    Observers<IngestState> m_ingestStateObservers;
    Observers<ClipItem> m_storedObservers;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
