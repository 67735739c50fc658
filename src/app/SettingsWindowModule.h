#pragma once

// The settings window as the application runs it: made once at start (the window itself on its first
// showing), opened by the panel's gear and Ctrl+,, its "Manage…" items and the tray's "Settings…".
// Its quit button ends the application and its links open in the desktop's browser.
//
// Main thread.

#include "app/AppModule.h"
#include "core/Command.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "panelsettings/ClipboardSettingsRequests.h"
#include "panelsettings/HistoryExportSheet.h"
#include "panelsettings/SnippetSettingsRequests.h"
#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

struct AppServices;
class AppShell;
class CleanupPreviewController;
class ClipboardPanelViewModel;
class ClipboardPanelModule;
class OwnerAuthentication;
class HotkeysModule;
class SettingsService;
class SettingsWindowController;
class UserDefaults;

class SettingsWindowModule final : public AppModule,
                                   private SettingsWindowRequests,
                                   private ClipboardSettingsRequests,
                                   private SnippetSettingsRequests,
                                   private ExportOwnerAuthentication {
public:
    using Offers = ModuleTypes<SettingsWindowModule>;
    using Needs = ModuleTypes<HotkeysModule>;
    // Its pages reach the panel's model when they are first shown, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelModule>;

    // Each reference must outlive the module; the shortcuts are started before this module.
    struct Deps {
        const AppServices& services;
        SettingsService& settings;
        UserDefaults& defaults;
        const HotkeysModule& hotkeys;
        AppShell& shell;
        // The panel's view model serves the clipboard section's categories, snippets and history
        // sheets, and its icon cache the applications' icons; null leaves those out. Asked for when
        // a page or sheet is made.
        const ClipboardPanelModule* panel = nullptr;
        // The application in front other than this program, offered for the excluded list.
        std::function<std::optional<BlockedAppEntry>()> frontmostApp{};
    };

    explicit SettingsWindowModule(Deps deps);
    ~SettingsWindowModule() override;

    SettingsWindowModule(const SettingsWindowModule&) = delete;
    SettingsWindowModule& operator=(const SettingsWindowModule&) = delete;

    void start() override;
    // Hides the window and lets go of it.
    void stop() override;

    // Shows the window at `target` (the general page for the gear and the tray's row, the clipboard
    // section's categories for the panel's Manage…), on the screen under the pointer when it is first
    // made; a window already up moves there and comes forward.
    void openSettings(const SettingsTarget& target);
    // Whether the window has the keyboard: the panel's keys are not its own then.
    bool isActive() const;
    // Null before start.
    SettingsWindowController* controller() const { return m_controller.get(); }

private:
    void quitApplication() override;
    void openAddress(const QUrl& address) override;
    // ClipboardSettingsRequests: the application pickers always; the sub-tabs and sheets over the
    // panel's view model when there is one.
    bool offers(ClipboardSettingsPart part) const override;
    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override;
    void pickApplication(QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) override;
    std::optional<BlockedAppEntry> frontmostApp() override;
    SourceAppIcon* appIcons() const override;
    void openCleanup(QWidget* parent) override;
    void openExport(QWidget* parent) override;
    void openImport(QWidget* parent) override;
    // ExportOwnerAuthentication: the export's own polkit action.
    void authenticateOwner(const QString& reason, std::function<void(bool)> done) override;

    // SnippetSettingsRequests: the snippets tab and its sheets over the panel's view model; without
    // one nothing is offered (the tab itself is not either).
    bool offers(SnippetSettingsPart part) const override;
    // A new snippet, typed or from the clipboard, in its own sheet over the settings window.
    void openAddSheet(const SnippetAddRequest& request) override;
    // The edit view of a listed snippet over the settings window; nothing for one not listed.
    void openEditor(std::int64_t id) override;
    QString listTitle(const ClipItem& item) const override;
    QSet<QString> knownFolderIDs() const override;
    QWidget* makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                              FolderPicked picked) override;
    // The paths as the preview lists them, each with its copy button.
    QWidget* makeFilePathsView(QWidget* parent, const std::vector<QString>& paths,
                               std::function<void(const QString&)> copyPath) override;
    void readPlainText(std::int64_t id, std::int64_t limit,
                       Done<std::optional<PlainTextPreview>> done) override;
    void readFilePaths(std::int64_t id, Done<std::vector<QString>> done) override;
    void attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done) override;
    void displayImage(const ClipItem& item, int maxPixel, Done<std::optional<QImage>> done) override;
    void fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done) override;
    void readClipboard(Done<RawPasteboard> done) override;
    void addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                    const std::optional<QString>& abbreviation, const std::optional<QString>& folderID,
                    const QString& successToast) override;
    void saveSnippetEdits(std::int64_t id, const std::optional<QString>& title,
                          const std::optional<QString>& content) override;
    void saveSnippetEditsAndTextExpansion(std::int64_t id, const std::optional<QString>& title,
                                          const std::optional<QString>& content,
                                          const std::optional<QString>& abbreviation) override;
    void replaceSnippetFromClipboard(std::int64_t id, const std::optional<QString>& title) override;
    void moveSnippets(const std::vector<std::int64_t>& ids, const std::optional<QString>& folderID) override;
    bool copyPath(const QString& path) override;
    void showToast(const QString& text) override;

    ClipboardPanelViewModel* panelModel() const;
    // The tray's row that opens the window.
    std::vector<Command> commands();

    Deps m_deps;
    // Asks the session's owner before the history leaves in an archive.
    std::unique_ptr<OwnerAuthentication> m_ownerAuthentication;
    // The one hover preview beside the cleanup sheet.
    std::unique_ptr<CleanupPreviewController> m_cleanupPreview;
    std::unique_ptr<SettingsWindowController> m_controller;
    // Its features and commands, while it runs.
    std::vector<Subscription> m_registrations;
    // Store reads of the snippet editor hand their answers back only while the module lasts.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
