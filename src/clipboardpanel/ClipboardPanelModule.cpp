#include "clipboardpanel/ClipboardPanelModule.h"

#include "capture/ImageAnnotating.h"
#include "clipboardpanel/PanelRequestAnswers.h"
#include "core/ApplicationQuitting.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/ToastShowing.h"
#include "core/TrayCommands.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/PasteServices.h"
#include "history/CaptureServices.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "linkpreview/LinkSources.h"
#include "livetext/ImageTextModule.h"
#include "localization/Localization.h"
#include "media/ImagePreviewDerivativeCache.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/BarPanelView.h"
#include "panelview/ClipboardPanelView.h"
#include "panelview/PreviewColumn.h"
#include "panelview/QtPanelFileDialogs.h"
#include "paste/PasteEngine.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pastequeueui/PasteQueueModule.h"
#include "platform/InstalledApplications.h"
#include "previews/PreviewServices.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsOpening.h"
#include "settings/SettingsService.h"
#include "shell/PanelClickWatching.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "storage/ClipStoreSQLite.h"
#include "ui/DesktopCompositing.h"
#include "ui/FloatingToast.h"
#include "ui/IconThemeLookup.h"
#include "ui/SourceAppIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWidget>

namespace tulvo {

ClipboardPanelModule::ClipboardPanelModule(Deps deps) : m_deps(std::move(deps)) {}

ClipboardPanelModule::~ClipboardPanelModule()
{
    stop();
}

void ClipboardPanelModule::start()
{
    // The model shows the history and pastes: without it there is nothing to build it over.
    CaptureServices& capture = m_deps.capture;
    if (m_viewModel || !capture.store()) return;
    PasteServices& paste = m_deps.paste;
    m_registrations.push_back(m_deps.commands.provide(Feature::clipboardPanel));
    m_registrations.push_back(m_deps.commands.provide(Feature::quickLook));
    if (capture.pasteboard() && paste.pasteEngine() && paste.applications()) {
        m_pasteRoad = std::make_unique<PasteRoad>(
            PasteRoad::Services{capture.store(), *paste.pasteEngine(), *capture.pasteboard(),
                                *m_deps.ownPasteboardWrites, *m_deps.fileAccess, *paste.applications(),
                                *m_deps.executor, m_deps.mainQueue, *m_deps.texts},
            static_cast<PasteRoad::Surface&>(*this));
    }
    PanelServices panel;
    panel.store = capture.store();
    panel.settings = &m_deps.settings;
    panel.localization = m_deps.texts.get();
    panel.clock = m_deps.clock;
    panel.mainQueue = m_deps.mainQueue;
    panel.executor = m_deps.executor;
    panel.fileAccess = m_deps.fileAccess;
    panel.commands = &m_deps.commands;
    panel.translation = m_deps.translation ? &m_deps.translation->clipTranslationHost() : nullptr;
    // The sync outlives the panel.
    if (m_deps.sync) panel.sync = std::shared_ptr<ClipSyncing>(m_deps.sync, [](ClipSyncing*) {});
    panel.previewDerivatives = std::make_shared<const ImagePreviewDerivativeCache>(
        m_deps.previewDerivativesFolder.isEmpty() ? ImagePreviewDerivativeCache::defaultDirectory()
                                                  : m_deps.previewDerivativesFolder);
    // The panel's dialogs stay on the window the model names for them.
    m_windowRequests = std::make_unique<AppPanelWindow>(m_deps.mainQueue);
    panel.fileDialogs = std::make_shared<QtPanelFileDialogs>(
        [this]() -> QWindow* { return m_windowRequests ? m_windowRequests->dialogParent() : nullptr; },
        [this] {
            if (!m_viewModel) return PanelTheme();
            const LookSettings& look = m_viewModel->look();
            return PanelTheme::forSettings(look.appearanceMode, look.accentColor, systemIsDark());
        });
    m_viewModel = std::make_unique<ClipboardPanelViewModel>(std::move(panel), requests());
    if (m_unavailablePasting) m_unavailablePasting->attach(m_viewModel.get());
    buildWindow();
    // A bar mode's picture card opens beside the panel while the panel shows.
    m_viewModel->clipTranslations().setPanelScreenFrame([this]() -> std::optional<QRectF> {
        if (!m_window || !m_window->isPanelVisible()) return std::nullopt;
        const PanelWindow* panel = m_window->panel();
        if (!panel) return std::nullopt;
        return QRectF(panel->frameGeometry());
    });
    m_stored = capture.subscribeStored([this](const ClipItem&) {
        if (m_viewModel) m_viewModel->warmPreviewDerivatives(2);
    });
    if (m_deps.captures) m_obstructing = m_deps.captures->addObstruction(*this);
    // The panel pastes into the last other application when it opens over this one.
    if (m_window) m_window->rememberExternalApp(m_lastExternalApp);
    m_registrations.push_back(m_deps.commands.add(commands()));
}

PanelRequests ClipboardPanelModule::requests()
{
    CaptureServices& capture = m_deps.capture;
    m_clipboard = std::make_unique<AppPanelClipboard>(capture.pasteboard(), m_deps.ownPasteboardWrites,
                                                      m_deps.fileAccess, capture.monitor(), m_deps.mainQueue);
    m_textExpansionRules = std::make_unique<AppTextExpansionRules>(m_deps.paste);
    m_quickLook = std::make_unique<AppQuickLook>(m_deps.mainQueue, m_deps.executor, m_deps.fileAccess,
                                                 *m_deps.quickLook);
    PanelRequests requests;
    // The features of the modules running now: the settings window, the paste queue and screen
    // capture start before the panel.
    requests.features = m_deps.commands.features();
    requests.clipboard = m_clipboard.get();
    if (m_pasteRoad) {
        requests.pasting = m_pasteRoad.get();
    } else {
        m_unavailablePasting =
            std::make_unique<AppUnavailablePasting>(m_deps.paste.engineFailure().value_or(QString()));
        requests.pasting = m_unavailablePasting.get();
    }
    requests.window = m_windowRequests.get();
    requests.textExpansion = m_textExpansionRules.get();
    requests.categorySync = this;
    if (requests.features.has(Feature::pasteQueue) && m_deps.pasteQueue) requests.pasteQueue = this;
    requests.quickLook = m_quickLook.get();
    if (requests.features.has(Feature::settingsWindow)) requests.settings = this;
    if (requests.features.has(Feature::annotation) && m_deps.annotating) requests.annotation = this;
    if (requests.features.has(Feature::pinning)) requests.pinning = m_deps.pinning;
    return requests;
}

PreviewServices ClipboardPanelModule::previewServices() const
{
    PreviewServices previews;
    previews.mainQueue = m_deps.mainQueue;
    previews.executor = m_deps.executor;
    previews.clock = m_deps.clock;
    previews.texts = m_deps.texts.get();
    previews.settings = &m_deps.settings;
    previews.fileAccess = m_deps.fileAccess;
    previews.thumbnails = m_deps.thumbnails;
    previews.workspace = m_deps.files.get();
    previews.linkTitles = &m_deps.linkTitles;
    previews.linkIcons = &m_deps.linkIcons;
    previews.players = m_deps.players;
    previews.liveText = m_deps.liveText;
    previews.pasteboard = m_deps.capture.pasteboard().get();
    previews.ownPasteboardWrites = m_deps.ownPasteboardWrites.get();
    return previews;
}

void ClipboardPanelModule::buildWindow()
{
    m_clickWatcher = m_deps.clickWatching.makeClickWatcher(m_deps.mainQueue, m_deps.clock);
    // The icons of the applications clips came from, drawn in the background and kept.
    m_appIcons = std::make_unique<SourceAppIcon>(
        SourceAppIcon::Services{[applications = m_deps.installedApplications](const QString& bundleID) {
                                    return applications->iconName(bundleID);
                                },
                                std::make_shared<IconThemeLookup>(IconThemeLookup::standardThemeFolders(),
                                                                  IconThemeLookup::standardPixmapFolders()),
                                {QIcon::themeName(), QStringLiteral("Adwaita")},
                                m_deps.executor.get(),
                                m_deps.mainQueue});
    m_window = std::make_unique<PanelWindowController>(PanelWindowController::Deps{
        .viewModel = *m_viewModel,
        .mainQueue = m_deps.mainQueue,
        .applications = m_deps.paste.applications(),
        .clickWatcher = m_clickWatcher.get(),
        .host = *this,
    });
    m_windowRequests->attach(m_window.get());
}

std::unique_ptr<QWidget> ClipboardPanelModule::makeRootView(ClipboardPanelViewModel& model)
{
    // The window and its views go before this module's parts they use.
    auto view = std::make_unique<ClipboardPanelView>(model, m_appIcons.get(), previewServices());
    if (ClipTranslationPane* translation = view->previewPane()->translationPane();
        translation && m_deps.translation)
        translation->setDictionaryViewMaker(m_deps.translation->clipDictionaryViews());
    view->setSystemDark(m_deps.appearance.systemIsDark());
    // A bar is see-through only while the desktop composites it.
    view->barView()->setCompositing(&m_deps.compositing);
    return view;
}

bool ClipboardPanelModule::systemIsDark() const
{
    return m_deps.appearance.systemIsDark();
}

void ClipboardPanelModule::panelWillOpen()
{
    if (ClipboardMonitor* monitor = m_deps.capture.monitor()) monitor->pollNow();
    if (m_sync) m_sync->panelWillOpen();
}

void ClipboardPanelModule::quit()
{
    m_deps.quitting.quit();
}

QScreen* ClipboardPanelModule::panelScreen() const
{
    const QWidget* panel = m_window ? m_window->panel() : nullptr;
    return panel ? QGuiApplication::screenAt(panel->geometry().center()) : nullptr;
}

bool ClipboardPanelModule::settingsHaveKeyboard() const
{
    const SettingsOpening* settings = m_deps.settingsWindow.get();
    return settings && settings->settingsHaveKeyboard();
}

void ClipboardPanelModule::breadcrumb(const QString& line)
{
    LaunchDiagnostics::log(line);
}

void ClipboardPanelModule::log(const QString& line)
{
    LaunchDiagnostics::log(QStringLiteral("panel"), line);
}

void ClipboardPanelModule::stop()
{
    m_registrations.clear();
    m_stored.cancel();
    m_obstructing.cancel();
    // The panel's position and size are saved and its handling taken down before anything it uses goes.
    if (m_window) m_window->prepareForTermination();
    if (m_windowRequests) m_windowRequests->attach(nullptr);
    m_window.reset();
    m_clickWatcher.reset();
    m_sync = nullptr;
    if (m_unavailablePasting) m_unavailablePasting->attach(nullptr);
    m_viewModel.reset();
    m_appIcons.reset();
    m_unavailablePasting.reset();
    m_quickLook.reset();
    m_textExpansionRules.reset();
    m_windowRequests.reset();
    m_clipboard.reset();
    m_pasteRoad.reset();
}

std::vector<Subscription> ClipboardPanelModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        settings.subscribe<PanelSettings>([this](const PanelSettings&, const PanelSettings& current) {
            if (m_window) m_window->settingsChanged(current);
        }));
    subscriptions.push_back(
        settings.subscribe<LookSettings>([this](const LookSettings& previous, const LookSettings& current) {
            if (m_window) m_window->lookChanged(previous, current);
        }));
    subscriptions.push_back(
        settings.subscribe<LanguageSettings>([this](const LanguageSettings&, const LanguageSettings&) {
            if (m_window) m_window->languageChanged();
        }));
    return subscriptions;
}

void ClipboardPanelModule::togglePanel()
{
    if (m_window) m_window->togglePanel();
}

void ClipboardPanelModule::pinFirstItem()
{
    if (!m_viewModel) return;
    if (isPanelVisible())
        m_viewModel->requestPinImage();
    else
        m_viewModel->requestPinFromClipboard();
}

bool ClipboardPanelModule::isPanelVisible() const
{
    return m_window && m_window->isPanelVisible();
}

std::optional<RunningApplication> ClipboardPanelModule::capturedApp() const
{
    return m_window ? m_window->capturedApp() : std::nullopt;
}

void ClipboardPanelModule::rememberExternalApp(const std::optional<RunningApplication>& app)
{
    m_lastExternalApp = app;
    if (m_window) m_window->rememberExternalApp(app);
}

void ClipboardPanelModule::screensChanged()
{
    if (m_window) m_window->screensChanged();
}

void ClipboardPanelModule::systemAppearanceChanged(bool dark)
{
    if (!m_window) return;
    // The panel's views hear of every change and decide with the appearance setting themselves.
    if (PanelWindow* panel = m_window->panel())
        if (auto* view = qobject_cast<ClipboardPanelView*>(panel->rootView())) view->setSystemDark(dark);
    // An explicit light or dark choice ignores the desktop.
    if (!m_viewModel || m_viewModel->look().appearanceMode != AppearanceMode::system) return;
    m_window->systemAppearanceChanged();
}

void ClipboardPanelModule::assignRemoteCategories(const std::vector<FilterCategory>& categories)
{
    // Not reported back to the sync for publishing: they came from it.
    if (m_viewModel) m_viewModel->categoryEditing().setApplyingRemoteCategories(true);
    m_deps.settings.update<PanelSettings>(
        [&categories](PanelSettings& settings) { settings.categories = categories; });
    if (m_viewModel) m_viewModel->categoryEditing().setApplyingRemoteCategories(false);
}

void ClipboardPanelModule::setSyncStatusEnabled(bool enabled)
{
    if (m_viewModel) m_viewModel->setSyncStatusEnabled(enabled);
}

void ClipboardPanelModule::refreshSyncSituations()
{
    if (m_viewModel) m_viewModel->refreshSyncSituations();
}

void ClipboardPanelModule::setAutoUploadProgress(std::int64_t clipID, std::optional<double> progress)
{
    if (m_viewModel) m_viewModel->syncSituations().setAutoUploadProgress(clipID, progress);
}

void ClipboardPanelModule::closePanelForPaste()
{
    // A pinned panel stays on screen through a paste; otherwise it goes at once, without a slide.
    if (!m_window || (m_viewModel && m_viewModel->isPinned())) return;
    m_window->hide(0.0);
}

void ClipboardPanelModule::showPanelToast(const QString& text)
{
    if (m_viewModel) m_viewModel->showToast(text);
}

void ClipboardPanelModule::showFloatingToast(const QString& text, double seconds)
{
    m_deps.floatingToast.show(text, seconds);
}

void ClipboardPanelModule::promoteAfterPaste(std::int64_t clipID)
{
    if (m_viewModel) m_viewModel->promoteAfterPaste(clipID);
}

void ClipboardPanelModule::startPasteQueue(const std::vector<ClipItem>& clips)
{
    if (!m_deps.pasteQueue) return;
    const std::optional<PasteQueueController::StartResult> result = m_deps.pasteQueue->startQueue(clips);
    if (!result) return;
    switch (*result) {
    case PasteQueueController::StartResult::started:
        if (m_viewModel) m_viewModel->selectionRules().clearMultiSelection();
        if (m_window) m_window->hide(0.0);
        break;
    case PasteQueueController::StartResult::needsAccessibility:
        showPanelToast(m_deps.texts->text(QStringLiteral("pasteQueue.toast.needsAccessibility")));
        break;
    case PasteQueueController::StartResult::alreadyRunning: break;
    }
}

void ClipboardPanelModule::manualCategoriesUpserted(const std::vector<FilterCategory>& categories)
{
    if (m_sync) m_sync->manualCategoriesUpserted(categories);
}

void ClipboardPanelModule::manualCategoryDeleted(const QString& categoryID)
{
    if (m_sync) m_sync->manualCategoryDeleted(categoryID);
}

void ClipboardPanelModule::openSettings(const SettingsTarget& target)
{
    // The panel steps aside first: its hiding gives the keyboard back to the paste target, which
    // would otherwise come up over the settings window.
    SettingsOpening* settings = m_deps.settingsWindow.get();
    if (!settings) return;
    if (m_window && m_window->isPanelVisible()) {
        m_window->hide(std::nullopt, [settings, target] { settings->openSettings(target); });
        return;
    }
    settings->openSettings(target);
}

void ClipboardPanelModule::annotate(const QImage& image)
{
    // The panel steps aside so the editor window comes up in front and keeps the keyboard.
    ImageAnnotating& annotating = *m_deps.annotating;
    if (m_window && m_window->isPanelVisible()) {
        m_window->hide(std::nullopt, [&annotating, image] { annotating.annotateImage(image); });
        return;
    }
    annotating.annotateImage(image);
}

bool ClipboardPanelModule::obstructsCapture() const
{
    return m_window && m_window->isPanelVisible() && !(m_viewModel && m_viewModel->isPinned());
}

void ClipboardPanelModule::stepAsideForCapture(std::function<void()> gone)
{
    if (m_window) m_window->hide(std::nullopt, std::move(gone));
}

std::vector<Command> ClipboardPanelModule::commands()
{
    const auto toggle = [this] { togglePanel(); };
    std::vector<Command> list(2);
    list[0].id = QStringLiteral("panel.toggle");
    list[0].scope = CommandScope::global;
    list[0].labelKey = QStringLiteral("menu.open");
    list[1].id = tray_command::togglePanel.toString();
    list[1].scope = CommandScope::tray;
    list[1].labelKey = QStringLiteral("menu.open");
    for (Command& command : list) {
        command.feature = Feature::clipboardPanel;
        command.run = toggle;
    }
    // The pin shortcut pins the panel's selection, or the clipboard's content while the panel is closed.
    if (m_viewModel && m_viewModel->requests().pinning) {
        Command pin;
        pin.id = QStringLiteral("pinning.pinFirstItem");
        pin.scope = CommandScope::global;
        pin.feature = Feature::pinning;
        pin.labelKey = QStringLiteral("panel.pinToDesktop");
        pin.run = [this] { pinFirstItem(); };
        list.push_back(std::move(pin));
    }
    return list;
}

void ClipboardPanelModule::hidePanel()
{
    if (m_window) m_window->hide();
}

ModuleResolver::Factory<ClipboardPanelModule> ClipboardPanelModule::factory(QString previewDerivativesFolder)
{
    return [previewDerivativesFolder](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<ClipboardPanelModule>(ClipboardPanelModule::Deps{
            .clock = resolved.need<std::shared_ptr<const Clock>>(),
            .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
            .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
            .texts = resolved.need<std::shared_ptr<LocalizationManager>>(),
            .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
            .settings = resolved.need<SettingsService>(),
            .ownPasteboardWrites = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
            .fileAccess = resolved.need<std::shared_ptr<SecurityScopedFileAccess>>(),
            .thumbnails = resolved.need<std::shared_ptr<QuickLookThumbnailCache>>(),
            .files = resolved.need<std::shared_ptr<FileWorkspace>>(),
            .players = resolved.need<std::shared_ptr<MediaPlayerMaking>>(),
            .linkTitles = resolved.need<LinkTitleSource>(),
            .linkIcons = resolved.need<LinkIconSource>(),
            .liveText = resolved.need<ImageTextModule>().liveText(),
            .quickLook = resolved.need<std::shared_ptr<SharedQuickLookWindow>>(),
            .clickWatching = resolved.need<PanelClickWatching>(),
            .installedApplications = resolved.need<std::shared_ptr<InstalledApplications>>(),
            .compositing = *resolved.need<std::shared_ptr<DesktopCompositing>>(),
            .capture = resolved.need<CaptureServices>(),
            .paste = resolved.need<PasteServices>(),
            .floatingToast = resolved.need<FloatingToast>(),
            .appearance = resolved.need<DesktopAppearance>(),
            .quitting = resolved.need<ApplicationQuitting>(),
            .settingsWindow = resolved.later<SettingsOpening>(),
            .pasteQueue = resolved.want<PasteQueueModule>(),
            .annotating = resolved.want<ImageAnnotating>(),
            .captures = resolved.want<CaptureObstructions>(),
            .pinning = resolved.want<PinRequesting>(),
            .previewDerivativesFolder = previewDerivativesFolder,
            .translation = resolved.want<ClipboardPanelTranslation>(),
            .sync = resolved.want<ClipSyncing>(),
        });
    };
}

} // namespace tulvo
