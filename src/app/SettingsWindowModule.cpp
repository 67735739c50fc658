#include "app/SettingsWindowModule.h"

#include "app/AppServices.h"
#include "app/AppShell.h"
#include "app/ClipboardPanelModule.h"
#include "app/PlatformServices.h"
#include "app/StatusMenu.h"
#include "core/CommandRegistry.h"
#include "core/FileURLPathDecoder.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "hotkeys/HotkeysModule.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/CleanupHoverPreview.h"
#include "panelsettings/HistoryCleanupSheet.h"
#include "panelsettings/HistoryExportSheet.h"
#include "panelsettings/HistoryImportSheet.h"
#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/RuleEditor.h"
#include "panelsettings/SnippetAddSheet.h"
#include "panelsettings/SnippetEditView.h"
#include "panelsettings/SnippetFolderColumn.h"
#include "panelsettings/SnippetsTab.h"
#include "panelview/ClipListTitle.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/KeyCodeTable.h"
#include "previews/LocalFilePathsPreview.h"
#include "previews/PreviewServices.h"
#include "settings/ExcludedApplications.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"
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
    const AppServices& services = m_deps.services;
    CommandRegistry& commands = *services.commands;
    m_registrations.push_back(commands.provide(Feature::settingsWindow));
    // Every settings window has the clipboard section, whose categories page is made over the
    // panel's model: wherever the panel offers Manage…, the page it leads to is there.
    m_registrations.push_back(commands.provide(Feature::clipboardSettings));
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
        .appearance = shell,
        // The features of the modules started before it: those whose settings it shows.
        .features = commands.features(),
        .commands = &commands,
        .pages = panelSettingsPages(this),
    });
    m_registrations.push_back(commands.add(this->commands()));
}

void SettingsWindowModule::stop()
{
    m_registrations.clear();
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
        return new SnippetsTab(SnippetsTabDeps{*model, m_deps.settings, m_deps.defaults, texts, *this},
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
    if (!model) return;
    // Made on first use: the window starts before the panel's model is there.
    if (!m_cleanupPreview)
        m_cleanupPreview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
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

bool SettingsWindowModule::offers(SnippetSettingsPart part) const
{
    const ClipboardPanelViewModel* model = panelModel();
    if (!model) return false;
    switch (part) {
    case SnippetSettingsPart::addSheet:
    case SnippetSettingsPart::editor:
    case SnippetSettingsPart::replaceFromClipboard:
    case SnippetSettingsPart::folderPicker:
    case SnippetSettingsPart::filePathsView: return true;
    // A build without the clipboard's raw read has nothing to fill the add sheet from.
    case SnippetSettingsPart::clipboardRead: return model->requests().clipboard != nullptr;
    }
    return false;
}

void SettingsWindowModule::openAddSheet(const SnippetAddRequest& request)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model || !m_controller || !m_controller->window()) return;
    SnippetAddSheetDeps deps{
        .texts = *m_deps.services.localization,
        .settings = m_deps.settings,
        .clock = model->services().clock,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .requests = *this,
    };
    openSheet(new SnippetAddSheet(std::move(deps), request.loadClipboardOnAppear, request.folderID,
                                  m_controller->window()));
}

void SettingsWindowModule::openEditor(std::int64_t id)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model || !m_controller || !m_controller->window()) return;
    const std::vector<ClipItem>& snippets = model->managedSnippets();
    const auto found = std::ranges::find(snippets, id, &ClipItem::id);
    if (found == snippets.end()) return;
    SnippetEditDeps deps{
        .texts = *m_deps.services.localization,
        .settings = m_deps.settings,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .requests = *this,
    };
    openSheet(new SnippetEditView(std::move(deps), *found, m_controller->window()));
}

QString SettingsWindowModule::listTitle(const ClipItem& item) const
{
    return ClipListTitle::title(item, *m_deps.services.localization);
}

QSet<QString> SettingsWindowModule::knownFolderIDs() const
{
    ClipboardPanelViewModel* model = panelModel();
    return model ? model->snippets().knownSnippetFolderIDs() : QSet<QString>();
}

QWidget* SettingsWindowModule::makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                                                FolderPicked picked)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return nullptr;
    return SnippetFolderPicker::offering(*m_deps.services.localization, model->snippetFolders(), selection,
                                         std::move(picked), parent);
}

QWidget* SettingsWindowModule::makeFilePathsView(QWidget* parent, const std::vector<QString>& paths,
                                                 std::function<void(const QString&)> copyPath)
{
    if (!m_deps.panel) return nullptr;
    auto* view = new LocalFilePathsPreview(m_deps.panel->previewServices(), parent);
    const AppSettings& current = m_deps.settings.current();
    view->setTheme(
        PanelTheme::forSettings(current.appearanceMode, current.accentColor, m_deps.shell.systemIsDark()));
    view->update(LocalFilePathsPreviewInput{paths, LocalFilePathsStyle::list, std::move(copyPath), {}});
    return view;
}

void SettingsWindowModule::readPlainText(std::int64_t id, std::int64_t limit,
                                         Done<std::optional<PlainTextPreview>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(std::nullopt);
    runOffMain<std::optional<PlainTextPreview>>(
        model->services(), m_lifetime,
        [id, limit](ClipStore& store) -> std::optional<PlainTextPreview> {
            auto read = store.plainText(id, limit);
            return read ? *read : std::nullopt;
        },
        std::move(done));
}

void SettingsWindowModule::readFilePaths(std::int64_t id, Done<std::vector<QString>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done({});
    runOffMain<std::vector<QString>>(
        model->services(), m_lifetime,
        [id](ClipStore& store) {
            const auto representations = store.representations(id);
            return representations ? FileURLPathDecoder::paths(*representations) : std::vector<QString>{};
        },
        std::move(done));
}

void SettingsWindowModule::attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(nullptr);
    model->documents().attributedDocument(id, std::move(done));
}

void SettingsWindowModule::displayImage(const ClipItem& item, int maxPixel, Done<std::optional<QImage>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(std::nullopt);
    model->images().sizedDisplayImage(
        item, maxPixel, [done = std::move(done)](std::optional<SizedImage> image) {
            done(image ? std::optional<QImage>(std::move(image->image)) : std::nullopt);
        });
}

void SettingsWindowModule::fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(false);
    model->images().fileClipShowsAsSingleImage(id, std::move(done));
}

void SettingsWindowModule::readClipboard(Done<RawPasteboard> done)
{
    ClipboardPanelViewModel* model = panelModel();
    PanelClipboard* clipboard = model ? model->requests().clipboard : nullptr;
    if (!clipboard) return done({});
    clipboard->readRaw(std::move(done));
}

void SettingsWindowModule::addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                                      const std::optional<QString>& abbreviation,
                                      const std::optional<QString>& folderID, const QString& successToast)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->snippets().enqueueAddSnippetClip(clip, title, abbreviation, folderID, successToast);
}

void SettingsWindowModule::saveSnippetEdits(std::int64_t id, const std::optional<QString>& title,
                                            const std::optional<QString>& content)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->saveSnippetEdits(id, title, content);
}

void SettingsWindowModule::saveSnippetEditsAndTextExpansion(std::int64_t id,
                                                            const std::optional<QString>& title,
                                                            const std::optional<QString>& content,
                                                            const std::optional<QString>& abbreviation)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->saveSnippetEditsAndTextExpansion(id, title, content, abbreviation);
}

void SettingsWindowModule::replaceSnippetFromClipboard(std::int64_t id, const std::optional<QString>& title)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->replaceSnippetFromClipboard(id, title);
}

void SettingsWindowModule::moveSnippets(const std::vector<std::int64_t>& ids,
                                        const std::optional<QString>& folderID)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->snippets().moveSnippets(ids, folderID);
}

bool SettingsWindowModule::copyPath(const QString& path)
{
    if (!m_deps.panel) return false;
    return writeDerivedText(m_deps.panel->previewServices(), path);
}

void SettingsWindowModule::showToast(const QString& text)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->showToast(text);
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

std::vector<Command> SettingsWindowModule::commands()
{
    Command open;
    open.id = tray_command::openSettings.toString();
    open.scope = CommandScope::tray;
    open.feature = Feature::settingsWindow;
    open.labelKey = QStringLiteral("menu.settings");
    open.defaultShortcut = QStringLiteral("Ctrl+,");
    open.run = [this] { openSettings(SettingsTarget{}); };
    std::vector<Command> list;
    list.push_back(std::move(open));
    return list;
}

} // namespace tulvo
