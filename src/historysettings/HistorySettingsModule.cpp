#include "historysettings/HistorySettingsModule.h"

#include "archivesettings/HistoryImportSheet.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "historysettings/CleanupHoverPreview.h"
#include "historysettings/HistoryCleanupSheet.h"
#include "historysettings/HistorySettingsPages.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipboardPanelAccess.h"
#include "platform/InstalledApplications.h"
#include "settings/ExcludedApplications.h"
#include "settings/FrontmostApplicationAsking.h"
#include "settings/SettingsService.h"
#include "sync/OwnerAuthentication.h"

#include <QWidget>

namespace tulvo {

namespace {

// Shows a sheet over the settings window; it goes when it is closed.
void openSheet(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace

HistorySettingsModule::HistorySettingsModule(Deps deps)
    : m_deps(std::move(deps)), m_ownerAuthentication(std::make_unique<PolkitOwnerAuthentication>(
                                   QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction)))
{
}

HistorySettingsModule::~HistorySettingsModule()
{
    stop();
}

void HistorySettingsModule::start() {}

void HistorySettingsModule::stop()
{
    m_cleanupPreview.reset();
}

std::vector<SettingsPageContribution> HistorySettingsModule::settingsPages()
{
    return historySettingsPages(*this);
}

ClipboardPanelViewModel* HistorySettingsModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

bool HistorySettingsModule::offers(HistorySettingsPart part) const
{
    switch (part) {
    case HistorySettingsPart::applicationPicker: return true;
    case HistorySettingsPart::frontmostApp: return m_deps.frontmostApp != nullptr;
    // The sheets work on the panel's view model.
    case HistorySettingsPart::historyCleanup:
    case HistorySettingsPart::historyExport:
    case HistorySettingsPart::historyImport: return panelModel() != nullptr;
    }
    return false;
}

void HistorySettingsModule::pickApplication(QWidget* parent,
                                            std::function<void(std::optional<BlockedAppEntry>)> done)
{
    BlockedAppPicker::pickApplication(*m_deps.installed, m_deps.texts, parent, std::move(done));
}

std::optional<BlockedAppEntry> HistorySettingsModule::frontmostApp()
{
    return m_deps.frontmostApp ? m_deps.frontmostApp->frontmostOtherApplication() : std::nullopt;
}

SourceAppIcon* HistorySettingsModule::appIcons() const
{
    return m_deps.panel ? m_deps.panel->appIcons() : nullptr;
}

void HistorySettingsModule::openCleanup(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    // Made on first use: the window starts before the panel's model is there.
    if (!m_cleanupPreview)
        m_cleanupPreview = std::make_unique<CleanupPreviewController>(CleanupPreviewDeps::of(*model));
    openSheet(new HistoryCleanupSheet(HistoryCleanupDeps{*model, m_deps.texts, *m_cleanupPreview},
                                      parent->window()));
}

void HistorySettingsModule::openExport(QWidget* parent)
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

void HistorySettingsModule::openImport(QWidget* parent)
{
    ClipboardPanelViewModel* model = panelModel();
    if (!model) return;
    HistoryImportSheetDeps deps{.texts = m_deps.texts, .chooseArchive = {}, .runImport = {}};
    deps.useArchiveRuns(model->archiveRuns());
    openSheet(new HistoryImportSheet(std::move(deps), parent->window()));
}

void HistorySettingsModule::authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done)
{
    m_ownerAuthentication->check(reason, std::move(done));
}

std::unique_ptr<HistorySettingsModule> HistorySettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<HistorySettingsModule>(HistorySettingsModule::Deps{
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .settings = resolved.need<SettingsService>(),
        .installed = resolved.need<std::shared_ptr<InstalledApplications>>(),
        .panel = resolved.want<ClipboardPanelAccess>(),
        .frontmostApp = &resolved.need<FrontmostApplicationAsking>(),
    });
}

} // namespace tulvo
