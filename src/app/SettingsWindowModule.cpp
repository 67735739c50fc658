#include "app/SettingsWindowModule.h"

#include "app/AppServices.h"
#include "app/AppShell.h"
#include "app/ClipboardPanelModule.h"
#include "app/HotkeysModule.h"
#include "app/PlatformServices.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/KeyCodeTable.h"
#include "settings/ExcludedApplications.h"
#include "settingswindow/CategoriesTab.h"
#include "settingswindow/CleanupHoverPreview.h"
#include "settingswindow/HistoryCleanupSheet.h"
#include "settingswindow/HistoryExportSheet.h"
#include "settingswindow/HistoryImportSheet.h"
#include "settingswindow/RuleEditor.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SnippetAddSheet.h"
#include "settingswindow/SnippetFolderColumn.h"
#include "settingswindow/SnippetsTab.h"
#include "sync/OwnerAuthentication.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tulvo {

namespace {

// The stored shortcuts name keys by the program's key codes; X names the key the event came from by
// its keysym.
std::optional<std::uint16_t> keyCodeOfEvent(const QKeyEvent& event)
{
    return key_code_table::keyCodeForKeysym(event.nativeVirtualKey());
}

// Shows a sheet over the settings window; it goes when it is closed.
void openSheet(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace

SettingsWindowModule::SettingsWindowModule(Deps deps) : m_deps(std::move(deps)) {}

SettingsWindowModule::~SettingsWindowModule()
{
    stop();
}

void SettingsWindowModule::start()
{
    if (m_controller) return;
    const AppServices& services = m_deps.services;
    AppShell& shell = m_deps.shell;
    m_controller = std::make_unique<SettingsWindowController>(SettingsWindowDeps{
        .settings = m_deps.settings,
        .localization = *services.localization,
        .mainQueue = services.mainQueue,
        .permissions = *services.permissions,
        .hotkeys = *m_deps.hotkeys.hotkeys(),
        .keyCodeFor = &keyCodeOfEvent,
        .requests = *this,
        .frameDefaults = m_deps.defaults,
        .systemIsDark = [&shell] { return shell.systemIsDark(); },
        .features = m_deps.features,
        .clipboard = clipboardServices(),
    });
}

void SettingsWindowModule::stop()
{
    if (!m_controller) return;
    m_controller->hide();
    m_controller.reset();
    m_cleanupPreview.reset();
}

ClipboardSettingsServices SettingsWindowModule::clipboardServices()
{
    const AppServices& services = m_deps.services;
    const std::shared_ptr<InstalledApplications> installed = services.platform->installedApplications();
    const LocalizationManager& texts = *services.localization;
    ClipboardSettingsServices clipboard;
    clipboard.pickApplication =
        [installed, &texts](QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) {
            BlockedAppPicker::pickApplication(*installed, texts, parent, std::move(done));
        };
    clipboard.frontmostApp = m_deps.frontmostApp;
    clipboard.appIcons = m_deps.panel ? m_deps.panel->appIcons() : nullptr;
    ClipboardPanelViewModel* model = m_deps.panel ? m_deps.panel->viewModel() : nullptr;
    if (!model) return clipboard;

    CategoryRuleEditorFactory ruleEditor =
        [installed, &texts, frontmost = m_deps.frontmostApp, icons = clipboard.appIcons](
            QWidget* parent, const CategoryRule& initial, std::optional<CategoryRule> defaultRule,
            std::function<void(const CategoryRule&)> onEdited) {
            return new RuleEditor(
                RuleEditorDeps{texts, installed.get(), frontmost, icons, std::move(defaultRule)}, initial,
                std::move(onEdited), parent);
        };
    clipboard.subPages.categories = [model, &texts, mainQueue = services.mainQueue,
                                     ruleEditor](QWidget* parent) -> QWidget* {
        return new CategoriesTab(CategoriesTabDeps{*model, texts, mainQueue, ruleEditor}, parent);
    };

    // A new snippet, typed or from the clipboard, in its own sheet over the settings window.
    auto openAddSheet = [this, model, &texts](const SnippetAddRequest& request) {
        if (!m_controller || !m_controller->window()) return;
        SnippetAddSheetDeps deps{
            .texts = texts,
            .settings = m_deps.settings,
            .clock = model->services().clock,
            .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
            .readClipboard = {},
            .addSnippet =
                [model](const CapturedClip& clip, const std::optional<QString>& title,
                        const std::optional<QString>& abbreviation, const std::optional<QString>& folderID,
                        const QString& successToast) {
                    model->snippets().enqueueAddSnippetClip(clip, title, abbreviation, folderID,
                                                            successToast);
                },
            .showToast = [model](const QString& text) { model->showToast(text); },
            .makeFolderPicker = [model,
                                 &texts](QWidget* parent, const std::optional<QString>& selection,
                                         std::function<void(std::optional<QString>)> picked) -> QWidget* {
                auto* picker = new SnippetFolderPicker(texts, parent);
                picker->setFolders(model->snippetFolders());
                picker->setSelection(selection);
                QObject::connect(picker, &SnippetFolderPicker::selectionChanged, picker,
                                 [picker, picked = std::move(picked)] { picked(picker->selection()); });
                return picker;
            },
        };
        if (PanelClipboard* clipboard = model->requests().clipboard) {
            deps.readClipboard = [clipboard](std::function<void(RawPasteboard)> done) {
                clipboard->readRaw(std::move(done));
            };
        }
        openSheet(new SnippetAddSheet(std::move(deps), request.loadClipboardOnAppear, request.folderID,
                                      m_controller->window()));
    };
    clipboard.subPages.favorites = [this, model, &texts, openAddSheet](QWidget* parent) -> QWidget* {
        return new SnippetsTab(
            SnippetsTabDeps{*model, m_deps.settings, m_deps.defaults, texts, openAddSheet, {}}, parent);
    };

    m_cleanupPreview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
    clipboard.openCleanup = [model, &texts, preview = m_cleanupPreview.get()](QWidget* parent) {
        openSheet(new HistoryCleanupSheet(HistoryCleanupDeps{*model, texts, *preview}, parent->window()));
    };
    m_ownerAuthentication = std::make_shared<PolkitOwnerAuthentication>(
        QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction));
    clipboard.openExport = [this, model, &texts](QWidget* parent) {
        HistoryExportSheetDeps deps{
            .texts = texts,
            .settings = m_deps.settings,
            .authenticateOwner =
                [owner = m_ownerAuthentication](const QString& reason, std::function<void(bool)> done) {
                    owner->authenticate(reason, std::move(done));
                },
            .chooseDestination = {},
            .runExport = {},
            .cancelExport = {},
        };
        deps.useArchiveRuns(model->archiveRuns());
        openSheet(new HistoryExportSheet(std::move(deps), parent->window()));
    };
    clipboard.openImport = [model, &texts](QWidget* parent) {
        HistoryImportSheetDeps deps{.texts = texts, .chooseArchive = {}, .runImport = {}};
        deps.useArchiveRuns(model->archiveRuns());
        openSheet(new HistoryImportSheet(std::move(deps), parent->window()));
    };
    return clipboard;
}

void SettingsWindowModule::openSettings(const SettingsTarget& target)
{
    if (!m_controller) return;
    m_controller->open(target, QGuiApplication::screenAt(QCursor::pos()));
    const SettingsNavigator& navigator = *m_controller->navigator();
    QString place = rawName(navigator.selection());
    if (navigator.selection() == SettingsSection::clipboard)
        place += QLatin1Char('/') + rawName(navigator.clipboardSubTab());
    LaunchDiagnostics::log(QStringLiteral("settings"), QStringLiteral("window shown on ") + place);
}

bool SettingsWindowModule::isActive() const
{
    const QWidget* window = m_controller ? m_controller->window() : nullptr;
    return window && window->isActiveWindow();
}

void SettingsWindowModule::quitApplication()
{
    m_deps.shell.quit();
}

void SettingsWindowModule::openAddress(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace tulvo
