#pragma once

// The favorites (snippets) sub-tab of the settings window's clipboard section as the application runs
// it: the snippets tab with its search entries, and the answers to its requests over the panel's view
// model: the add and edit sheets, their store reads and the snippet operations.
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settingswindow/SettingsPageContribution.h"
#include "snippetsettings/SnippetSettingsRequests.h"

#include <QPointer>

#include <memory>

namespace tulvo {

class ClipboardPanelAccess;
class ClipboardPanelViewModel;
class DesktopAppearance;
class LocalizationManager;
class SettingsService;

class SnippetSettingsModule final : public Module,
                                    public SettingsPageSource,
                                    private SnippetSettingsRequests {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<SnippetSettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<DesktopAppearance, SettingsService, std::shared_ptr<LocalizationManager>>;
    // Its tab reaches the panel's model when it is first shown, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelAccess>;
    // Made from the services and modules it declares.
    static std::unique_ptr<SnippetSettingsModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        LocalizationManager& texts;
        SettingsService& settings;
        // Whether the desktop looks dark (the file paths of a snippet follow the look).
        const DesktopAppearance& appearance;
        // The panel's view model serves the tab and its sheets; null leaves them out. Asked for when
        // the tab or a sheet is made.
        const ClipboardPanelAccess* panel = nullptr;
    };

    explicit SnippetSettingsModule(Deps deps);
    ~SnippetSettingsModule() override;

    SnippetSettingsModule(const SnippetSettingsModule&) = delete;
    SnippetSettingsModule& operator=(const SnippetSettingsModule&) = delete;

    void start() override;
    void stop() override;

    std::vector<SettingsPageContribution> settingsPages() override;

private:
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
    // The snippets tab last made; it goes with its window.
    QPointer<QWidget> m_snippetsTab;
    // Store reads of the snippet editor hand their answers back only while the module lasts.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
