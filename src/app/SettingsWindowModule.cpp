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

SettingsWindowModule::SettingsWindowModule(Deps deps)
    : m_deps(std::move(deps)), m_ownerAuthentication(std::make_unique<PolkitOwnerAuthentication>(
                                   QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction)))
{
}

SettingsWindowModule::~SettingsWindowModule()
{
    stop();
}

void SettingsWindowModule::start()
{
    if (m_controller) return;
    if (ClipboardPanelViewModel* model = panelModel())
        m_cleanupPreview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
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
        .clipboard = this,
    });
}

void SettingsWindowModule::stop()
{
    if (!m_controller) return;
    m_controller->hide();
    m_controller.reset();
    m_cleanupPreview.reset();
}

ClipboardPanelViewModel* SettingsWindowModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

bool SettingsWindowModule::offers(ClipboardSettingsPart part) const
{
    switch (part) {
    case ClipboardSettingsPart::applicationPicker: return true;
    case ClipboardSettingsPart::frontmostApp: return static_cast<bool>(m_deps.frontmostApp);
    // Sync brings its own sub-tab when it comes.
    case ClipboardSettingsPart::syncTab: return false;
    // The rest works on the panel's view model.
    case ClipboardSettingsPart::categoriesTab:
    case ClipboardSettingsPart::favoritesTab:
    case ClipboardSettingsPart::historyCleanup:
    case ClipboardSettingsPart::historyExport:
    case ClipboardSettingsPart::historyImport: return panelModel() != nullptr;
    }
    return false;
}

QWidget* SettingsWindowModule::makeSubPage(ClipboardSubTab tab, QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return nullptr;
    const LocalizationManager& texts = *m_deps.services.localization;
    switch (tab) {
    case ClipboardSubTab::categories: {
        CategoryRuleEditorFactory ruleEditor = [installed = m_deps.services.platform->installedApplications(),
                                                &texts, frontmost = m_deps.frontmostApp, icons = appIcons()](
                                                   QWidget* parent, const CategoryRule& initial,
                                                   std::optional<CategoryRule> defaultRule,
                                                   std::function<void(const CategoryRule&)> onEdited) {
            return new RuleEditor(
                RuleEditorDeps{texts, installed.get(), frontmost, icons, std::move(defaultRule)}, initial,
                std::move(onEdited), parent);
        };
        return new CategoriesTab(CategoriesTabDeps{*model, texts, m_deps.services.mainQueue, ruleEditor},
                                 parent);
    }
    case ClipboardSubTab::favorites:
        return new SnippetsTab(
            SnippetsTabDeps{
                *model, m_deps.settings, m_deps.defaults, texts,
                [this, model](const SnippetAddRequest& request) { openSnippetAddSheet(*model, request); },
                [this, model](std::int64_t id) { openSnippetEditor(*model, id); }},
            parent);
    case ClipboardSubTab::panel:
    case ClipboardSubTab::history:
    case ClipboardSubTab::sync: return nullptr;
    }
    return nullptr;
}

void SettingsWindowModule::pickApplication(QWidget* parent,
                                           std::function<void(std::optional<BlockedAppEntry>)> done)
{
    BlockedAppPicker::pickApplication(*m_deps.services.platform->installedApplications(),
                                      *m_deps.services.localization, parent, std::move(done));
}

std::optional<BlockedAppEntry> SettingsWindowModule::frontmostApp()
{
    return m_deps.frontmostApp ? m_deps.frontmostApp() : std::nullopt;
}

SourceAppIcon* SettingsWindowModule::appIcons() const
{
    return m_deps.panel ? m_deps.panel->appIcons() : nullptr;
}

void SettingsWindowModule::openCleanup(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model || !m_cleanupPreview) return;
    openSheet(new HistoryCleanupSheet(
        HistoryCleanupDeps{*model, *m_deps.services.localization, *m_cleanupPreview}, parent->window()));
}

void SettingsWindowModule::openExport(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    HistoryExportSheetDeps deps{
        .texts = *m_deps.services.localization,
        .settings = m_deps.settings,
        .owner = *this,
        .chooseDestination = {},
        .runExport = {},
        .cancelExport = {},
    };
    deps.useArchiveRuns(model->archiveRuns());
    openSheet(new HistoryExportSheet(std::move(deps), parent->window()));
}

void SettingsWindowModule::openImport(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    HistoryImportSheetDeps deps{.texts = *m_deps.services.localization, .chooseArchive = {}, .runImport = {}};
    deps.useArchiveRuns(model->archiveRuns());
    openSheet(new HistoryImportSheet(std::move(deps), parent->window()));
}

void SettingsWindowModule::authenticateOwner(const QString& reason, std::function<void(bool)> done)
{
    m_ownerAuthentication->authenticate(reason, std::move(done));
}

void SettingsWindowModule::openSnippetAddSheet(ClipboardPanelViewModel& model,
                                               const SnippetAddRequest& request)
{
    if (!m_controller || !m_controller->window()) return;
    const LocalizationManager& texts = *m_deps.services.localization;
    SnippetAddSheetDeps deps{
        .texts = texts,
        .settings = m_deps.settings,
        .clock = model.services().clock,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .readClipboard = {},
        .addSnippet =
            [&model](const CapturedClip& clip, const std::optional<QString>& title,
                     const std::optional<QString>& abbreviation, const std::optional<QString>& folderID,
                     const QString& successToast) {
                model.snippets().enqueueAddSnippetClip(clip, title, abbreviation, folderID, successToast);
            },
        .showToast = [&model](const QString& text) { model.showToast(text); },
        .makeFolderPicker = folderPickerMaker(model),
    };
    if (PanelClipboard* clipboard = model.requests().clipboard) {
        deps.readClipboard = [clipboard](std::function<void(RawPasteboard)> done) {
            clipboard->readRaw(std::move(done));
        };
    }
    openSheet(new SnippetAddSheet(std::move(deps), request.loadClipboardOnAppear, request.folderID,
                                  m_controller->window()));
}

std::function<QWidget*(QWidget*, const std::optional<QString>&, std::function<void(std::optional<QString>)>)>
SettingsWindowModule::folderPickerMaker(ClipboardPanelViewModel& model) const
{
    return [&model, &texts = *m_deps.services.localization](
               QWidget* parent, const std::optional<QString>& selection,
               std::function<void(std::optional<QString>)> picked) -> QWidget* {
        return SnippetFolderPicker::offering(texts, model.snippetFolders(), selection, std::move(picked),
                                             parent);
    };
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
        .makeFolderPicker = folderPickerMaker(model),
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
