#include "app/SettingsWindowModule.h"

#include "app/AppServices.h"
#include "app/AppShell.h"
#include "app/ClipboardPanelModule.h"
#include "app/HotkeysModule.h"
#include "app/PlatformServices.h"
#include "core/FileURLPathDecoder.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelview/ClipListTitle.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/KeyCodeTable.h"
#include "previews/LocalFilePathsPreview.h"
#include "previews/PreviewServices.h"
#include "settings/ExcludedApplications.h"
#include "settings/SettingsService.h"
#include "settingswindow/CategoriesTab.h"
#include "settingswindow/CleanupHoverPreview.h"
#include "settingswindow/HistoryCleanupSheet.h"
#include "settingswindow/HistoryExportSheet.h"
#include "settingswindow/HistoryImportSheet.h"
#include "settingswindow/RuleEditor.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SnippetAddSheet.h"
#include "settingswindow/SnippetEditView.h"
#include "settingswindow/SnippetFolderColumn.h"
#include "settingswindow/SnippetsTab.h"
#include "sync/OwnerAuthentication.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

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
                return SnippetFolderPicker::offering(texts, model->snippetFolders(), selection,
                                                     std::move(picked), parent);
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
    auto openEditor = [this, model](std::int64_t id) { openSnippetEditor(*model, id); };
    clipboard.subPages.favorites = [this, model, &texts, openAddSheet,
                                    openEditor](QWidget* parent) -> QWidget* {
        return new SnippetsTab(
            SnippetsTabDeps{*model, m_deps.settings, m_deps.defaults, texts, openAddSheet, openEditor},
            parent);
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

void SettingsWindowModule::openSnippetEditor(ClipboardPanelViewModel& model, std::int64_t id)
{
    if (!m_controller || !m_controller->window()) return;
    const std::vector<ClipItem>& snippets = model.managedSnippets();
    const auto found = std::ranges::find(snippets, id, &ClipItem::id);
    if (found == snippets.end()) return;
    openSheet(new SnippetEditView(snippetEditDeps(model), *found, m_controller->window()));
}

SnippetEditDeps SettingsWindowModule::snippetEditDeps(ClipboardPanelViewModel& model)
{
    const LocalizationManager& texts = *m_deps.services.localization;
    SnippetEditDeps deps{
        .texts = texts,
        .settings = m_deps.settings,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .listTitle = [&texts](const ClipItem& item) { return ClipListTitle::title(item, texts); },
        .knownFolderIDs = [&model] { return model.snippets().knownSnippetFolderIDs(); },
        .readPlainText =
            [this, &model](ClipID id, std::int64_t limit,
                           SnippetEditDeps::Done<std::optional<PlainTextPreview>> done) {
                runOffMain<std::optional<PlainTextPreview>>(
                    model.services(), m_lifetime,
                    [id, limit](ClipStore& store) -> std::optional<PlainTextPreview> {
                        auto read = store.plainText(id, limit);
                        return read ? *read : std::nullopt;
                    },
                    std::move(done));
            },
        .readFilePaths =
            [this, &model](ClipID id, SnippetEditDeps::Done<std::vector<QString>> done) {
                runOffMain<std::vector<QString>>(
                    model.services(), m_lifetime,
                    [id](ClipStore& store) {
                        const auto representations = store.representations(id);
                        return representations ? FileURLPathDecoder::paths(*representations)
                                               : std::vector<QString>{};
                    },
                    std::move(done));
            },
        .attributedDocument =
            [&model](ClipID id, SnippetEditDeps::Done<std::shared_ptr<QTextDocument>> done) {
                model.documents().attributedDocument(id, std::move(done));
            },
        .displayImage =
            [&model](const ClipItem& item, int maxPixel, SnippetEditDeps::Done<std::optional<QImage>> done) {
                model.images().sizedDisplayImage(
                    item, maxPixel, [done = std::move(done)](std::optional<SizedImage> image) {
                        done(image ? std::optional<QImage>(std::move(image->image)) : std::nullopt);
                    });
            },
        .fileClipShowsAsSingleImage =
            [&model](ClipID id, SnippetEditDeps::Done<bool> done) {
                model.images().fileClipShowsAsSingleImage(id, std::move(done));
            },
        .saveSnippetEdits =
            [&model](ClipID id, const std::optional<QString>& title, const std::optional<QString>& content) {
                model.saveSnippetEdits(id, title, content);
            },
        .saveSnippetEditsAndTextExpansion =
            [&model](ClipID id, const std::optional<QString>& title, const std::optional<QString>& content,
                     const std::optional<QString>& abbreviation) {
                model.saveSnippetEditsAndTextExpansion(id, title, content, abbreviation);
            },
        .replaceSnippetFromClipboard =
            [&model](ClipID id, const std::optional<QString>& title) {
                model.replaceSnippetFromClipboard(id, title);
            },
        .moveSnippets =
            [&model](const std::vector<ClipID>& ids, const std::optional<QString>& folderID) {
                model.snippets().moveSnippets(ids, folderID);
            },
        .copyPath = {},
        .showToast = [&model](const QString& text) { model.showToast(text); },
        .makeFolderPicker = [&model, &texts](QWidget* parent, const std::optional<QString>& selection,
                                             std::function<void(std::optional<QString>)> picked) -> QWidget* {
            return SnippetFolderPicker::offering(texts, model.snippetFolders(), selection, std::move(picked),
                                                 parent);
        },
        .makeFilePathsView = {},
    };
    if (m_deps.panel) {
        // The paths as the preview lists them, each with its copy button.
        PreviewServices previews = m_deps.panel->previewServices();
        deps.copyPath = [write = previews.writeDerivedText](const QString& path) {
            return write && write(path);
        };
        deps.makeFilePathsView = [this, previews](QWidget* parent, const std::vector<QString>& paths,
                                                  std::function<void(const QString&)> copyPath) -> QWidget* {
            auto* view = new LocalFilePathsPreview(previews, parent);
            const AppSettings& current = m_deps.settings.current();
            view->setTheme(PanelTheme::forSettings(current.appearanceMode, current.accentColor,
                                                   m_deps.shell.systemIsDark()));
            view->update(
                LocalFilePathsPreviewInput{paths, LocalFilePathsStyle::list, std::move(copyPath), {}});
            return view;
        };
    }
    return deps;
}

void SettingsWindowModule::openSettings()
{
    if (!m_controller) return;
    m_controller->open(SettingsTarget{}, QGuiApplication::screenAt(QCursor::pos()));
    LaunchDiagnostics::log(QStringLiteral("settings"), QStringLiteral("window shown on ") +
                                                           rawName(m_controller->navigator()->selection()));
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
