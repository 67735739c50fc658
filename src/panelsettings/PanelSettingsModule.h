#pragma once

// The clipboard section of the settings window as the application runs it: its page and the panel's
// keys under the shortcuts (PanelSettingsPages.h), with the answers to their requests over the
// panel's view model: the categories and snippets sub-tabs, the snippet sheets, the history's
// cleanup, export and import sheets, the application pickers. The sync sub-tab comes from the sync's
// settings (ClipboardSyncTab).
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/Subscription.h"
#include "panelsettings/ClipboardSettingsRequests.h"
#include "panelsettings/HistoryExportSheet.h"
#include "panelsettings/SnippetSettingsRequests.h"
#include "settings/ExcludedApplications.h"
#include "settingswindow/SettingsPageContribution.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class CleanupPreviewController;
class ClipboardPanelAccess;
class ClipboardPanelViewModel;
class ClipboardSyncTab;
class CommandRegistry;
class DesktopAppearance;
class FrontmostApplicationAsking;
class InstalledApplications;
class LocalizationManager;
class MainQueue;
class OwnerAuthentication;
class SettingsService;

class PanelSettingsModule final : public Module,
                                  public SettingsPageSource,
                                  private ClipboardSettingsRequests,
                                  private SnippetSettingsRequests,
                                  private ExportOwnerAuthentication {
public:
    using Offers = ModuleTypes<PanelSettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<>;
    // Its pages reach the panel's model when they are first shown, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelAccess, ClipboardSyncTab>;

    // Each reference must outlive the module.
    struct Deps {
        CommandRegistry& commands;
        LocalizationManager& texts;
        std::shared_ptr<MainQueue> mainQueue;
        SettingsService& settings;
        // Whether the desktop looks dark (the file paths of a snippet follow the look).
        const DesktopAppearance& appearance;
        // Offered in the pickers of the excluded list and the categories' rules.
        std::shared_ptr<InstalledApplications> installed;
        // The panel's view model serves the categories, snippets and history sheets, and its icon
        // cache the applications' icons; null leaves those out. Asked for when a page or sheet is made.
        const ClipboardPanelAccess* panel = nullptr;
        // The application in front other than this program, offered for the excluded list; none:
        // not offered.
        FrontmostApplicationAsking* frontmostApp = nullptr;
        // The sync sub-tab, which the sync's settings build; none: not offered.
        ClipboardSyncTab* syncTab = nullptr;
    };

    explicit PanelSettingsModule(Deps deps);
    ~PanelSettingsModule() override;

    PanelSettingsModule(const PanelSettingsModule&) = delete;
    PanelSettingsModule& operator=(const PanelSettingsModule&) = delete;

    // Announces the clipboard section: the panel offers its Manage… where the page it leads to is.
    void start() override;
    void stop() override;

    std::vector<SettingsPageContribution> settingsPages() override;

private:
    // ClipboardSettingsRequests: the application pickers always; the sub-tabs and sheets over the
    // panel's view model when there is one.
    bool offers(ClipboardSettingsPart part) const override;
    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override;
    QWidget* makeSyncPage(SettingsNavigator& navigator, QWidget* parent) override;
    void pickApplication(QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) override;
    std::optional<BlockedAppEntry> frontmostApp() override;
    SourceAppIcon* appIcons() const override;
    void openCleanup(QWidget* parent) override;
    void openExport(QWidget* parent) override;
    void openImport(QWidget* parent) override;
    bool offersSyncTab() const;

    // ExportOwnerAuthentication: the export's own polkit action.
    void authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done) override;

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
    // The settings window the snippets tab is in: the snippet sheets open over it.
    QWidget* snippetsWindow() const;

    Deps m_deps;
    // Asks the session's owner before the history leaves in an archive.
    std::unique_ptr<OwnerAuthentication> m_ownerAuthentication;
    // The one hover preview beside the cleanup sheet.
    std::unique_ptr<CleanupPreviewController> m_cleanupPreview;
    // The snippets tab last made; it goes with its window.
    QPointer<QWidget> m_snippetsTab;
    // Its feature, while it runs.
    std::vector<Subscription> m_registrations;
    // Store reads of the snippet editor hand their answers back only while the module lasts.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
