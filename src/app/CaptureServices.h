#pragma once

// What the application builds at start-up to keep the clipboard history: the history store in the
// data folder, the clipboard monitor that records every copy, and the sink through which finished
// screen captures reach the history. Problems are told through a reporter; the application keeps
// running with what could be started (no history without a store, no recording without a display).
//
// Lives on the main thread for the life of the application; destroying it stops recording and lets
// every copy already read be stored first.

#include "app/StartupFailure.h"
#include "platform/X11Error.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

namespace db {
class Pool;
}
class BackgroundExecutor;
struct CaptureConfig;
class ClipboardCaptureSink;
class ClipboardMonitor;
class ClipStoreSQLite;
class FileBookmarkStore;
class GeneralPasteboard;
class Localizer;
class MainQueue;
class Workspace;
class X11Connection;

class CaptureServices {
public:
    using Reporter = std::function<void(const QString&)>;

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
    };

    // The application's data folder ($XDG_DATA_HOME/Tulvo by default).
    static QString defaultDataFolder();

    // Opens the history in `dataFolder`, creating what is missing: the folder itself (private to
    // the user), its thumbnail and attachment folders, and the database brought to the current
    // layout. The bookmark table becomes the bookmark store of file access. A reason worded by
    // `texts` when any step fails. The history's observations re-read on `executor` (without one, on
    // a worker of the database's own).
    static std::expected<History, QString> openHistory(const QString& dataFolder, const Localizer& texts,
                                                       std::shared_ptr<BackgroundExecutor> executor = nullptr);

    // Opens the history and starts recording copies on `display` (or says why not, with the reason
    // the display could not be opened) as `config` says; reports are worded by `texts`. Both are
    // launch steps of their own. Background work runs on `executor`.
    CaptureServices(const Localizer& texts, Reporter report, const CaptureConfig& config,
                    std::shared_ptr<BackgroundExecutor> executor, const QString& dataFolder,
                    const std::expected<std::shared_ptr<X11Connection>, X11Error>& display);
    ~CaptureServices();

    CaptureServices(const CaptureServices&) = delete;
    CaptureServices& operator=(const CaptureServices&) = delete;

    // Each is null when it could not be built.
    const std::shared_ptr<ClipStoreSQLite>& store() const { return m_history.store; }
    ClipboardMonitor* monitor() const { return m_monitor.get(); }
    ClipboardCaptureSink* captureSink() const { return m_captureSink.get(); }
    // The clipboard the monitor reads; null without a display.
    const std::shared_ptr<GeneralPasteboard>& pasteboard() const { return m_pasteboard; }
    // The executor the services were given.
    BackgroundExecutor& executor() const { return *m_executor; }

    // Stops recording and waits until every copy already read is stored. Idempotent.
    void shutdown();

private:
    std::expected<void, StartupFailure>
    startCapture(const CaptureConfig& config,
                 const std::expected<std::shared_ptr<X11Connection>, X11Error>& display,
                 const Localizer& texts);

    std::shared_ptr<BackgroundExecutor> m_executor;
    std::shared_ptr<MainQueue> m_mainQueue;
    History m_history;
    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    std::unique_ptr<ClipboardCaptureSink> m_captureSink;
};

} // namespace tulvo
