#include "panelsettings/PanelSettingsModule.h"

#include "panelsettings/FrontmostApplicationAsking.h"

#include "core/CommandRegistry.h"
#include "core/FileURLPathDecoder.h"
#include "core/MainQueue.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/CleanupHoverPreview.h"
#include "panelsettings/ClipboardSyncTab.h"
#include "panelsettings/HistoryCleanupSheet.h"
#include "panelsettings/HistoryImportSheet.h"
#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/RuleEditor.h"
#include "panelsettings/SnippetAddSheet.h"
#include "panelsettings/SnippetEditView.h"
#include "panelsettings/SnippetFolderColumn.h"
#include "panelsettings/SnippetsTab.h"
#include "panelview/ClipListTitle.h"
#include "panelview/ClipboardPanelAccess.h"
#include "platform/InstalledApplications.h"
#include "previews/LocalFilePathsPreview.h"
#include "previews/PreviewServices.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "sync/OwnerAuthentication.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <algorithm>

namespace tulvo {

namespace {

// Shows a sheet over the settings window; it goes when it is closed.
void openSheet(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace

PanelSettingsModule::PanelSettingsModule(Deps deps)
    : m_deps(std::move(deps)), m_ownerAuthentication(std::make_unique<PolkitOwnerAuthentication>(
                                   QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction)))
{
}

PanelSettingsModule::~PanelSettingsModule()
{
    stop();
}

void PanelSettingsModule::start()
{
    if (!m_registrations.empty()) return;
    m_registrations.push_back(m_deps.commands.provide(Feature::clipboardSettings));
}

void PanelSettingsModule::stop()
{
    m_registrations.clear();
    m_cleanupPreview.reset();
}

std::vector<SettingsPageContribution> PanelSettingsModule::settingsPages()
{
    return panelSettingsPages(this);
}

ClipboardPanelViewModel* PanelSettingsModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

QWidget* PanelSettingsModule::snippetsWindow() const
{
    return m_snippetsTab ? m_snippetsTab->window() : nullptr;
}

bool PanelSettingsModule::offers(ClipboardSettingsPart part) const
{
    switch (part) {
    case ClipboardSettingsPart::applicationPicker: return true;
    case ClipboardSettingsPart::frontmostApp: return m_deps.frontmostApp != nullptr;
    case ClipboardSettingsPart::syncTab: return offersSyncTab();
    // The rest works on the panel's view model.
    case ClipboardSettingsPart::categoriesTab:
    case ClipboardSettingsPart::favoritesTab:
    case ClipboardSettingsPart::historyCleanup:
    case ClipboardSettingsPart::historyExport:
    case ClipboardSettingsPart::historyImport: return panelModel() != nullptr;
    }
    return false;
}

QWidget* PanelSettingsModule::makeSubPage(ClipboardSubTab tab, QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return nullptr;
    const LocalizationManager& texts = m_deps.texts;
    switch (tab) {
    case ClipboardSubTab::categories: {
        std::function<std::optional<BlockedAppEntry>()> frontmost;
        if (FrontmostApplicationAsking* asking = m_deps.frontmostApp)
            frontmost = [asking] { return asking->frontmostOtherApplication(); };
        CategoryRuleEditorFactory ruleEditor =
            [installed = m_deps.installed, &texts, frontmost, icons = appIcons()](
                QWidget* parent, const CategoryRule& initial, std::optional<CategoryRule> defaultRule,
                std::function<void(const CategoryRule&)> onEdited) {
                return new RuleEditor(
                    RuleEditorDeps{texts, installed.get(), frontmost, icons, std::move(defaultRule)}, initial,
                    std::move(onEdited), parent);
            };
        return new CategoriesTab(CategoriesTabDeps{*model, texts, m_deps.mainQueue, ruleEditor}, parent);
    }
    case ClipboardSubTab::favorites: {
        auto* tab = new SnippetsTab(SnippetsTabDeps{*model, m_deps.settings, texts, *this}, parent);
        m_snippetsTab = tab;
        return tab;
    }
    case ClipboardSubTab::panel:
    case ClipboardSubTab::history:
    case ClipboardSubTab::sync: return nullptr;
    }
    return nullptr;
}

QWidget* PanelSettingsModule::makeSyncPage(SettingsNavigator& navigator, QWidget* parent)
{
    return offersSyncTab() ? m_deps.syncTab->makeSyncTab(navigator, parent) : nullptr;
}

void PanelSettingsModule::pickApplication(QWidget* parent,
                                          std::function<void(std::optional<BlockedAppEntry>)> done)
{
    BlockedAppPicker::pickApplication(*m_deps.installed, m_deps.texts, parent, std::move(done));
}

std::optional<BlockedAppEntry> PanelSettingsModule::frontmostApp()
{
    return m_deps.frontmostApp ? m_deps.frontmostApp->frontmostOtherApplication() : std::nullopt;
}

SourceAppIcon* PanelSettingsModule::appIcons() const
{
    return m_deps.panel ? m_deps.panel->appIcons() : nullptr;
}

void PanelSettingsModule::openCleanup(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    // Made on first use: the window starts before the panel's model is there.
    if (!m_cleanupPreview)
        m_cleanupPreview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
    openSheet(new HistoryCleanupSheet(HistoryCleanupDeps{*model, m_deps.texts, *m_cleanupPreview},
                                      parent->window()));
}

void PanelSettingsModule::openExport(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    HistoryExportSheetDeps deps{
        .texts = m_deps.texts,
        .settings = m_deps.settings,
        .owner = *this,
        .chooseDestination = {},
        .runExport = {},
        .cancelExport = {},
    };
    deps.useArchiveRuns(model->archiveRuns());
    openSheet(new HistoryExportSheet(std::move(deps), parent->window()));
}

void PanelSettingsModule::openImport(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    HistoryImportSheetDeps deps{.texts = m_deps.texts, .chooseArchive = {}, .runImport = {}};
    deps.useArchiveRuns(model->archiveRuns());
    openSheet(new HistoryImportSheet(std::move(deps), parent->window()));
}

bool PanelSettingsModule::offersSyncTab() const
{
    return m_deps.syncTab && m_deps.syncTab->offersSyncTab();
}

void PanelSettingsModule::authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done)
{
    m_ownerAuthentication->check(reason, std::move(done));
}

bool PanelSettingsModule::offers(SnippetSettingsPart part) const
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

void PanelSettingsModule::openAddSheet(const SnippetAddRequest& request)
{
    ClipboardPanelViewModel* model = panelModel();
    QWidget* window = snippetsWindow();
    if (!model || !window) return;
    SnippetAddSheetDeps deps{
        .texts = m_deps.texts,
        .settings = m_deps.settings,
        .clock = model->services().clock,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .requests = *this,
    };
    openSheet(new SnippetAddSheet(std::move(deps), request.loadClipboardOnAppear, request.folderID, window));
}

void PanelSettingsModule::openEditor(std::int64_t id)
{
    ClipboardPanelViewModel* model = panelModel();
    QWidget* window = snippetsWindow();
    if (!model || !window) return;
    const std::vector<ClipItem>& snippets = model->managedSnippets();
    const auto found = std::ranges::find(snippets, id, &ClipItem::id);
    if (found == snippets.end()) return;
    SnippetEditDeps deps{
        .texts = m_deps.texts,
        .settings = m_deps.settings,
        .textExpansionOffered = BuildTarget::current().textExpansionEnabled(),
        .requests = *this,
    };
    openSheet(new SnippetEditView(std::move(deps), *found, window));
}

QString PanelSettingsModule::listTitle(const ClipItem& item) const
{
    return ClipListTitle::title(item, m_deps.texts);
}

QSet<QString> PanelSettingsModule::knownFolderIDs() const
{
    ClipboardPanelViewModel* model = panelModel();
    return model ? model->snippets().knownSnippetFolderIDs() : QSet<QString>();
}

QWidget* PanelSettingsModule::makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                                               FolderPicked picked)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return nullptr;
    return SnippetFolderPicker::offering(m_deps.texts, model->snippetFolders(), selection, std::move(picked),
                                         parent);
}

QWidget* PanelSettingsModule::makeFilePathsView(QWidget* parent, const std::vector<QString>& paths,
                                                std::function<void(const QString&)> copyPath)
{
    if (!m_deps.panel) return nullptr;
    auto* view = new LocalFilePathsPreview(m_deps.panel->previewServices(), parent);
    const AppSettings& current = m_deps.settings.current();
    view->setTheme(PanelTheme::forSettings(current.appearanceMode, current.accentColor,
                                           m_deps.appearance.systemIsDark()));
    view->update(LocalFilePathsPreviewInput{paths, LocalFilePathsStyle::list, std::move(copyPath), {}});
    return view;
}

void PanelSettingsModule::readPlainText(std::int64_t id, std::int64_t limit,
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

void PanelSettingsModule::readFilePaths(std::int64_t id, Done<std::vector<QString>> done)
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

void PanelSettingsModule::attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(nullptr);
    model->documents().attributedDocument(id, std::move(done));
}

void PanelSettingsModule::displayImage(const ClipItem& item, int maxPixel, Done<std::optional<QImage>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(std::nullopt);
    model->images().sizedDisplayImage(
        item, maxPixel, [done = std::move(done)](std::optional<SizedImage> image) {
            done(image ? std::optional<QImage>(std::move(image->image)) : std::nullopt);
        });
}

void PanelSettingsModule::fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(false);
    model->images().fileClipShowsAsSingleImage(id, std::move(done));
}

void PanelSettingsModule::readClipboard(Done<RawPasteboard> done)
{
    ClipboardPanelViewModel* model = panelModel();
    PanelClipboard* clipboard = model ? model->requests().clipboard : nullptr;
    if (!clipboard) return done({});
    clipboard->readRaw(std::move(done));
}

void PanelSettingsModule::addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                                     const std::optional<QString>& abbreviation,
                                     const std::optional<QString>& folderID, const QString& successToast)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->snippets().enqueueAddSnippetClip(clip, title, abbreviation, folderID, successToast);
}

void PanelSettingsModule::saveSnippetEdits(std::int64_t id, const std::optional<QString>& title,
                                           const std::optional<QString>& content)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->saveSnippetEdits(id, title, content);
}

void PanelSettingsModule::saveSnippetEditsAndTextExpansion(std::int64_t id,
                                                           const std::optional<QString>& title,
                                                           const std::optional<QString>& content,
                                                           const std::optional<QString>& abbreviation)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->saveSnippetEditsAndTextExpansion(id, title, content, abbreviation);
}

void PanelSettingsModule::replaceSnippetFromClipboard(std::int64_t id, const std::optional<QString>& title)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->replaceSnippetFromClipboard(id, title);
}

void PanelSettingsModule::moveSnippets(const std::vector<std::int64_t>& ids,
                                       const std::optional<QString>& folderID)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->snippets().moveSnippets(ids, folderID);
}

bool PanelSettingsModule::copyPath(const QString& path)
{
    if (!m_deps.panel) return false;
    return writeDerivedText(m_deps.panel->previewServices(), path);
}

void PanelSettingsModule::showToast(const QString& text)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->showToast(text);
}

} // namespace tulvo
