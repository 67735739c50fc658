#include "snippetsettings/SnippetSettingsModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/FileURLPathDecoder.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelview/ClipListTitle.h"
#include "panelview/ClipboardPanelAccess.h"
#include "previews/LocalFilePathsPreview.h"
#include "previews/PreviewServices.h"
#include "product/BuildTarget.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "snippetsettings/SnippetAddSheet.h"
#include "snippetsettings/SnippetEditView.h"
#include "snippetsettings/SnippetFolderColumn.h"
#include "snippetsettings/SnippetsTab.h"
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

SettingsTarget favorites()
{
    return {SettingsSection::clipboard, ClipboardSubTab::favorites, std::nullopt, std::nullopt, std::nullopt};
}

std::vector<SettingsSearchRow> snippetSearchRows()
{
    return {
        {u"tab.snippets", {}, u"snippet favorite 收藏 片段", favorites()},
        {u"snippets.folders.searchTitle",
         {},
         u"snippet folder group organize 收藏 文件夹 分组 整理 归类 ordner dossier carpeta フォルダ 폴더",
         favorites()},
    };
}

} // namespace

SnippetSettingsModule::SnippetSettingsModule(Deps deps) : m_deps(std::move(deps)) {}

SnippetSettingsModule::~SnippetSettingsModule()
{
    stop();
}

void SnippetSettingsModule::start() {}

void SnippetSettingsModule::stop() {}

std::vector<SettingsPageContribution> SnippetSettingsModule::settingsPages()
{
    SettingsPageContribution snippets{
        .section = SettingsSection::clipboard,
        .clipboardSubTab = ClipboardSubTab::favorites,
        .subPage = [this](SettingsRootView&, QWidget* parent) -> QWidget* {
            ClipboardPanelViewModel* model = panelModel();
            if (!model) return nullptr;
            auto* tab =
                new SnippetsTab(SnippetsTabDeps{*model, m_deps.settings, m_deps.texts, *this}, parent);
            m_snippetsTab = tab;
            return tab;
        },
        .searchRows = snippetSearchRows(),
        // The tab works on the panel's view model: without one it is not offered.
        .placeOffered =
            [this](const SettingsTarget& target) {
                return target.section != SettingsSection::clipboard ||
                       target.clipboardSubTab != ClipboardSubTab::favorites || panelModel() != nullptr;
            },
    };
    std::vector<SettingsPageContribution> pages;
    pages.push_back(std::move(snippets));
    return pages;
}

ClipboardPanelViewModel* SnippetSettingsModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

QWidget* SnippetSettingsModule::snippetsWindow() const
{
    return m_snippetsTab ? m_snippetsTab->window() : nullptr;
}

bool SnippetSettingsModule::offers(SnippetSettingsPart part) const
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

void SnippetSettingsModule::openAddSheet(const SnippetAddRequest& request)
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

void SnippetSettingsModule::openEditor(std::int64_t id)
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

QString SnippetSettingsModule::listTitle(const ClipItem& item) const
{
    return ClipListTitle::title(item, m_deps.texts);
}

QSet<QString> SnippetSettingsModule::knownFolderIDs() const
{
    ClipboardPanelViewModel* model = panelModel();
    return model ? model->snippets().knownSnippetFolderIDs() : QSet<QString>();
}

QWidget* SnippetSettingsModule::makeFolderPicker(QWidget* parent, const std::optional<QString>& selection,
                                                 FolderPicked picked)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return nullptr;
    return SnippetFolderPicker::offering(m_deps.texts, model->snippetFolders(), selection, std::move(picked),
                                         parent);
}

QWidget* SnippetSettingsModule::makeFilePathsView(QWidget* parent, const std::vector<QString>& paths,
                                                  std::function<void(const QString&)> copyPath)
{
    if (!m_deps.panel) return nullptr;
    auto* view = new LocalFilePathsPreview(m_deps.panel->previewServices(), parent);
    const LookSettings& current = m_deps.settings.current<LookSettings>();
    view->setTheme(PanelTheme::forSettings(current.appearanceMode, current.accentColor,
                                           m_deps.appearance.systemIsDark()));
    view->update(LocalFilePathsPreviewInput{paths, LocalFilePathsStyle::list, std::move(copyPath), {}});
    return view;
}

void SnippetSettingsModule::readPlainText(std::int64_t id, std::int64_t limit,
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

void SnippetSettingsModule::readFilePaths(std::int64_t id, Done<std::vector<QString>> done)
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

void SnippetSettingsModule::attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(nullptr);
    model->documents().attributedDocument(id, std::move(done));
}

void SnippetSettingsModule::displayImage(const ClipItem& item, int maxPixel, Done<std::optional<QImage>> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(std::nullopt);
    model->images().sizedDisplayImage(
        item, maxPixel, [done = std::move(done)](std::optional<SizedImage> image) {
            done(image ? std::optional<QImage>(std::move(image->image)) : std::nullopt);
        });
}

void SnippetSettingsModule::fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return done(false);
    model->images().fileClipShowsAsSingleImage(id, std::move(done));
}

void SnippetSettingsModule::readClipboard(Done<RawPasteboard> done)
{
    ClipboardPanelViewModel* model = panelModel();
    PanelClipboard* clipboard = model ? model->requests().clipboard : nullptr;
    if (!clipboard) return done({});
    clipboard->readRaw(std::move(done));
}

void SnippetSettingsModule::addSnippet(const CapturedClip& clip, const std::optional<QString>& title,
                                       const std::optional<QString>& abbreviation,
                                       const std::optional<QString>& folderID, const QString& successToast)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->snippets().enqueueAddSnippetClip(clip, title, abbreviation, folderID, successToast);
}

void SnippetSettingsModule::saveSnippetEdits(std::int64_t id, const std::optional<QString>& title,
                                             const std::optional<QString>& content)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->saveSnippetEdits(id, title, content);
}

void SnippetSettingsModule::saveSnippetEditsAndTextExpansion(std::int64_t id,
                                                             const std::optional<QString>& title,
                                                             const std::optional<QString>& content,
                                                             const std::optional<QString>& abbreviation)
{
    if (ClipboardPanelViewModel* model = panelModel())
        model->saveSnippetEditsAndTextExpansion(id, title, content, abbreviation);
}

void SnippetSettingsModule::replaceSnippetFromClipboard(std::int64_t id, const std::optional<QString>& title)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->replaceSnippetFromClipboard(id, title);
}

void SnippetSettingsModule::moveSnippets(const std::vector<std::int64_t>& ids,
                                         const std::optional<QString>& folderID)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->snippets().moveSnippets(ids, folderID);
}

bool SnippetSettingsModule::copyPath(const QString& path)
{
    if (!m_deps.panel) return false;
    return writeDerivedText(m_deps.panel->previewServices(), path);
}

void SnippetSettingsModule::showToast(const QString& text)
{
    if (ClipboardPanelViewModel* model = panelModel()) model->showToast(text);
}

std::unique_ptr<SnippetSettingsModule> SnippetSettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<SnippetSettingsModule>(SnippetSettingsModule::Deps{
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .appearance = resolved.need<DesktopAppearance>(),
        .panel = resolved.want<ClipboardPanelAccess>(),
    });
}

} // namespace tulvo
