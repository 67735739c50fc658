#include "panelsettings/PanelSettingsModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "localization/Localization.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/PanelSettingsPages.h"
#include "panelsettings/RuleEditor.h"
#include "panelview/ClipboardPanelAccess.h"
#include "platform/InstalledApplications.h"
#include "previews/PreviewServices.h"
#include "settings/FrontmostApplicationAsking.h"
#include "settings/SettingsService.h"

#include <QWidget>

#include <algorithm>

namespace tulvo {

PanelSettingsModule::PanelSettingsModule(Deps deps) : m_deps(std::move(deps)) {}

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
}

std::vector<SettingsPageContribution> PanelSettingsModule::settingsPages()
{
    return panelSettingsPages(this);
}

ClipboardPanelViewModel* PanelSettingsModule::panelModel() const
{
    return m_deps.panel ? m_deps.panel->viewModel() : nullptr;
}

bool PanelSettingsModule::offers(ClipboardSettingsPart part) const
{
    switch (part) {
    // The categories work on the panel's view model.
    case ClipboardSettingsPart::categoriesTab: return panelModel() != nullptr;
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
    case ClipboardSubTab::panel:
    case ClipboardSubTab::favorites:
    case ClipboardSubTab::history:
    case ClipboardSubTab::sync: return nullptr;
    }
    return nullptr;
}

SourceAppIcon* PanelSettingsModule::appIcons() const
{
    return m_deps.panel ? m_deps.panel->appIcons() : nullptr;
}

std::unique_ptr<PanelSettingsModule> PanelSettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<PanelSettingsModule>(PanelSettingsModule::Deps{
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .settings = resolved.need<SettingsService>(),
        .installed = resolved.need<std::shared_ptr<InstalledApplications>>(),
        .panel = resolved.want<ClipboardPanelAccess>(),
        .frontmostApp = &resolved.need<FrontmostApplicationAsking>(),
    });
}

} // namespace tulvo
