#pragma once

// The clipboard panel as the application runs it: the panel's model over the history, the road from
// a chosen clip to a paste, the answers to the panel's requests, the panel's window and what the
// preview's content views share (the file manager, link titles and site icons, the icons of the
// applications clips came from), the preview window and the floating toast's use while the panel is
// closed. Started at the launch step that makes the panel; without a history nothing is built.
//
// The application tells it of the front application, the screens and the desktop's look; the sync
// attaches itself while it runs (SyncPanel); the panel's chosen clips start the paste queue; its
// Annotate goes to screen capture, which also has the panel step aside before each capture while the
// panel runs; its gear and Manage… open the settings window (SettingsOpening) and its Quit ends the
// program (ApplicationQuitting).
//
// Main thread.

#include "capture/CaptureHost.h"
#include "clipboardpanel/ClipboardPanelTranslation.h"
#include "core/Command.h"
#include "core/Features.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "panel/PanelRequests.h"
#include "panel/PasteRoad.h"
#include "panelview/ClipboardPanelAccess.h"
#include "panelview/ClipboardPanelPresence.h"
#include "platform/SyntheticEvents.h"
#include "settings/SettingsFollowing.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindowHost.h"
#include "sync/PanelSyncLink.h"

#include <QString>

#include <memory>
#include <optional>

namespace tulvo {

class FloatingToast;

class AppPanelClipboard;
class AppPanelWindow;
class AppQuickLook;
class AppTextExpansionRules;
class AppUnavailablePasting;
class ClipSyncing;
class ApplicationQuitting;
class BackgroundExecutor;
class CaptureServices;
class ClipboardPanelTranslation;
class ClipboardPanelViewModel;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class DesktopCompositing;
class FileWorkspace;
class ImageAnnotating;
class InstalledApplications;
class KeyEventMonitoring;
class LinkIconSource;
class LinkTitleSource;
class LiveTextImageSupport;
class ImageTextModule;
class LocalizationManager;
class MainQueue;
class MediaPlayerMaking;
class OwnPasteboardLedger;
class PanelClickWatching;
class PanelWindowController;
class PasteQueueModule;
class PasteServices;
class QuickLookThumbnailCache;
class SecurityScopedFileAccess;
class SettingsOpening;
class SettingsService;
class SharedQuickLookWindow;
class SourceAppIcon;
class ToastShowing;
struct PreviewServices;

class ClipboardPanelModule final : public Module,
                                   public SettingsFollowing,
                                   public SyncPanel,
                                   public ClipboardPanelAccess,
                                   public ClipboardPanelPresence,
                                   public PanelScreenAsking,
                                   private PasteRoad::Surface,
                                   private PasteQueueStarting,
                                   private CategorySyncing,
                                   private SettingsWindowOpening,
                                   private AnnotationRequesting,
                                   private CaptureObstruction,
                                   private PanelWindowHost {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<ClipboardPanelModule, SyncPanel, ClipboardPanelAccess, ClipboardPanelPresence,
                               PanelScreenAsking>;
    using Needs =
        ModuleTypes<ApplicationQuitting, CaptureServices, DesktopAppearance, FloatingToast, LinkIconSource,
                    LinkTitleSource, PanelClickWatching, PasteServices, SettingsService,
                    std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                    std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                    std::shared_ptr<CommandRegistry>, std::shared_ptr<MediaPlayerMaking>,
                    std::shared_ptr<OwnPasteboardLedger>, std::shared_ptr<SecurityScopedFileAccess>,
                    std::shared_ptr<QuickLookThumbnailCache>, std::shared_ptr<SharedQuickLookWindow>,
                    std::shared_ptr<FileWorkspace>, std::shared_ptr<DesktopCompositing>,
                    std::shared_ptr<InstalledApplications>, ImageTextModule>;
    using Wants = ModuleTypes<PasteQueueModule, ImageAnnotating, CaptureObstructions, PinRequesting,
                              ClipboardPanelTranslation, ClipSyncing, Later<SettingsOpening>>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<ClipboardPanelModule> factory(QString previewDerivativesFolder);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<LocalizationManager> texts;
        CommandRegistry& commands;
        SettingsService& settings;
        // Shared by every writer to the general clipboard and the clipboard monitor.
        std::shared_ptr<OwnPasteboardLedger> ownPasteboardWrites;
        std::shared_ptr<SecurityScopedFileAccess> fileAccess;
        // What the previews show files with: thumbnails, the file manager, the players and the reading
        // of text in images (made at its launch step, after the module; none: not offered).
        std::shared_ptr<QuickLookThumbnailCache> thumbnails;
        std::shared_ptr<FileWorkspace> files;
        std::shared_ptr<MediaPlayerMaking> players;
        // The titles of linked pages and the icons of their sites.
        LinkTitleSource& linkTitles;
        LinkIconSource& linkIcons;
        const std::shared_ptr<LiveTextImageSupport>& liveText;
        // The application's one preview window.
        std::shared_ptr<SharedQuickLookWindow> quickLook;
        // The panel's watcher of clicks elsewhere, the icons of installed applications and whether
        // the desktop composites (a bar is see-through only then).
        PanelClickWatching& clickWatching;
        std::shared_ptr<InstalledApplications> installedApplications;
        DesktopCompositing& compositing;
        // The history the panel shows, and the clipboard it records.
        CaptureServices& capture;
        PasteServices& paste;
        // Shown while the panel is closed.
        ToastShowing& floatingToast;
        const DesktopAppearance& appearance;
        ApplicationQuitting& quitting;
        // The settings window, where the application has one.
        Later<SettingsOpening> settingsWindow;
        // Required when the paste queue runs.
        PasteQueueModule* pasteQueue = nullptr;
        // Required when the annotation editor runs.
        ImageAnnotating* annotating = nullptr;
        // What runs captures, which the open panel steps aside for; none: captures do not wait for it.
        CaptureObstructions* captures = nullptr;
        // Required when pins run: the panel's Pin, the pin shortcut and hiding all pins.
        PinRequesting* pinning = nullptr;
        // The folder of the preview's image derivatives; empty: the user's caches folder.
        QString previewDerivativesFolder;
        // Translation of clips in the preview and in floating cards, with the views of the words'
        // dictionary entries in the preview; none: translation is not offered.
        ClipboardPanelTranslation* translation = nullptr;
        // Sync of the listed clips (their badges, moving originals up and down); none: no sync state.
        ClipSyncing* sync = nullptr;
    };

    explicit ClipboardPanelModule(Deps deps);
    ~ClipboardPanelModule() override;

    // PanelScreenAsking: the screen of the panel's window, which keeps its place while hidden (the gear
    // hides it just before the settings window opens).
    QScreen* panelScreen() const override;

    ClipboardPanelModule(const ClipboardPanelModule&) = delete;
    ClipboardPanelModule& operator=(const ClipboardPanelModule&) = delete;

    // Builds the model, the paste road and the window (nothing without a history).
    void start() override;
    // Saves the panel's position and size and takes it down, the window before the model it shows.
    void stop() override;
    // SettingsFollowing: the window follows the panel's settings, the look and (for its title) the
    // language.
    std::vector<Subscription> followSettings(SettingsService& settings) override;

    // Null before start and without a history.
    ClipboardPanelViewModel* viewModel() const override { return m_viewModel.get(); }
    // ClipboardPanelPresence: the panel's window, once made (isPanelVisible() below).
    void hidePanel() override;
    PanelWindowController* window() const { return m_window.get(); }
    // Null without a paste engine (each paste then says why).
    PasteRoad* pasteRoad() const { return m_pasteRoad.get(); }
    // The icons of installed applications, drawn once and kept; null before start.
    SourceAppIcon* appIcons() const override { return m_appIcons.get(); }
    // What the content previews share (the settings window's snippet editor shows file paths too).
    PreviewServices previewServices() const override;

    // The shortcut, the tray icon and its row.
    void togglePanel();
    // The pin shortcut: the panel's selection while the panel shows, else the clipboard's content.
    void pinFirstItem();
    bool isPanelVisible() const override;
    // The paste target: the application in front when the panel opened.
    std::optional<RunningApplication> capturedApp() const;
    // The last other application in front: a panel opened over this one pastes into it.
    void rememberExternalApp(const std::optional<RunningApplication>& app);
    void screensChanged();
    // The desktop switched between dark and light.
    void systemAppearanceChanged(bool dark);

    // SyncPanel
    void attachSync(PanelSyncing* sync) override { m_sync = sync; }
    void assignRemoteCategories(const std::vector<FilterCategory>& categories) override;
    void setSyncStatusEnabled(bool enabled) override;
    void refreshSyncSituations() override;
    void setAutoUploadProgress(std::int64_t clipID, std::optional<double> progress) override;

private:
    // PasteRoad::Surface
    std::optional<RunningApplication> pasteTarget() const override { return capturedApp(); }
    void closePanelForPaste() override;
    void showPanelToast(const QString& text) override;
    void showFloatingToast(const QString& text, double seconds) override;
    void promoteAfterPaste(std::int64_t clipID) override;
    // PasteQueueStarting: the panel's selection is cleared and the panel hidden once it runs.
    void startPasteQueue(const std::vector<ClipItem>& clips) override;
    // CategorySyncing: to the attached sync, if any.
    void manualCategoriesUpserted(const std::vector<FilterCategory>& categories) override;
    void manualCategoryDeleted(const QString& categoryID) override;
    // SettingsWindowOpening: the gear, Ctrl+, and Manage… open the application's settings window.
    void openSettings(const SettingsTarget& target) override;
    // AnnotationRequesting: Annotate (Ctrl+E) on an image clip opens the editor window on it.
    void annotate(const QImage& image) override;
    // CaptureObstruction: before a capture the panel leaves the screen, unless the user pinned it open.
    bool obstructsCapture() const override;
    void stepAsideForCapture(std::function<void()> gone) override;

    // PanelWindowHost: the panel's views over the model, the desktop's look, the clipboard polled and
    // a sync run started as the panel opens, quitting, the settings window's keyboard and the log.
    std::unique_ptr<QWidget> makeRootView(ClipboardPanelViewModel& model) override;
    bool systemIsDark() const override;
    void panelWillOpen() override;
    void quit() override;
    bool settingsHaveKeyboard() const override;
    void breadcrumb(const QString& line) override;
    void log(const QString& line) override;

    PanelRequests requests();
    void buildWindow();
    // The global shortcut and the tray row that open and close the panel.
    std::vector<Command> commands();

    Deps m_deps;
    PanelSyncing* m_sync = nullptr;
    std::optional<RunningApplication> m_lastExternalApp;
    std::unique_ptr<PasteRoad> m_pasteRoad;
    // What answers the panel's requests; they go after the panel's model.
    std::unique_ptr<AppPanelClipboard> m_clipboard;
    // Answers pastes when the paste engine could not be built.
    std::unique_ptr<AppUnavailablePasting> m_unavailablePasting;
    std::unique_ptr<AppPanelWindow> m_windowRequests;
    std::unique_ptr<AppTextExpansionRules> m_textExpansionRules;
    std::unique_ptr<AppQuickLook> m_quickLook;
    // What the preview's content views and the cards share; they outlive the window.
    std::unique_ptr<SourceAppIcon> m_appIcons;
    std::unique_ptr<ClipboardPanelViewModel> m_viewModel;
    // The panel's own watcher of clicks elsewhere; outlives the window.
    std::unique_ptr<KeyEventMonitoring> m_clickWatcher;
    std::unique_ptr<PanelWindowController> m_window;
    // Its feature and commands, while it runs.
    std::vector<Subscription> m_registrations;
    // The newest image clips get their display derivatives before the panel asks for them.
    Subscription m_stored;
    Subscription m_obstructing;
};

} // namespace tulvo
