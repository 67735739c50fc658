#include "panelview/ClipRowMenuModel.h"

#include "core/CommandRegistry.h"
#include "hotkeys/HotkeyBinding.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"

namespace tulvo::ClipRowMenuModel {

namespace {

std::optional<ClipMenuEntry> item(const CommandRegistry& registry, QStringView id)
{
    const Command* command = registry.find(id);
    if (!command) return std::nullopt;
    return commandEntry(*command);
}

void add(std::vector<ClipMenuEntry>& menu, const CommandRegistry& registry, QStringView id)
{
    if (auto entry = item(registry, id)) menu.push_back(std::move(*entry));
}

// The category submenu is layout: one move row per category of the user's own, each running the move
// command on its category. None when no row of it is registered.
std::optional<ClipMenuEntry> categorySubmenu(const ClipMenuFacts& facts, const CommandRegistry& registry)
{
    ClipMenuEntry submenu;
    submenu.kind = ClipMenuEntry::Kind::submenu;
    submenu.titleKey = QStringLiteral("menu.moveToCategory");
    submenu.symbol = QStringLiteral("folder");
    std::vector<ClipMenuEntry>& children = submenu.children;
    if (const auto move = item(registry, panel_command::moveToCategory)) {
        for (const FilterCategory& category : facts.manualCategories) {
            ClipMenuEntry row = *move;
            row.titleKey.clear();
            row.title = category.name;
            row.shortcut = {};
            row.symbol.clear();
            row.categoryID = category.id;
            row.checked = !facts.inMultiSelection && facts.clip.manualCategoryID == category.id;
            row.tint = category.tint;
            children.push_back(std::move(row));
        }
    }
    if (!facts.inMultiSelection && facts.clip.manualCategoryID) {
        children.push_back(ClipMenuEntry::separator());
        add(children, registry, panel_command::removeFromCategory);
    }
    children.push_back(ClipMenuEntry::separator());
    add(children, registry, panel_command::newCategoryWithSelection);
    tidySeparators(children);
    if (children.empty()) return std::nullopt;
    return submenu;
}

} // namespace

ClipMenuEntry commandEntry(const Command& command)
{
    ClipMenuEntry entry;
    entry.commandID = command.id;
    entry.titleKey = command.labelKey;
    if (command.title) entry.title = command.title();
    entry.shortcut = QKeySequence::fromString(command.defaultShortcut, QKeySequence::PortableText);
    const bool checked = command.isChecked();
    // A command whose image shows its state has no check mark.
    const bool stateInSymbol = !command.checkedSymbol.isEmpty();
    entry.symbol = stateInSymbol && checked ? command.checkedSymbol : command.symbol;
    entry.enabled = command.isEnabled();
    entry.checked = !stateInSymbol && checked;
    return entry;
}

void tidySeparators(std::vector<ClipMenuEntry>& entries)
{
    const auto isSeparator = [](const ClipMenuEntry& entry) {
        return entry.kind == ClipMenuEntry::Kind::separator;
    };
    std::vector<ClipMenuEntry> kept;
    for (ClipMenuEntry& entry : entries) {
        if (isSeparator(entry) && (kept.empty() || isSeparator(kept.back()))) continue;
        kept.push_back(std::move(entry));
    }
    if (!kept.empty() && isSeparator(kept.back())) kept.pop_back();
    entries = std::move(kept);
}

QKeySequence pinShortcut(const std::optional<GlobalHotkeyBinding>& binding)
{
    if (!binding || !hotkey_binding::isValid(*binding)) return {};
    return hotkey_binding::menuKeySequence(*binding);
}

bool canPin(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::image:
    case ClipKind::fileURL:
    case ClipKind::link: return true;
    case ClipKind::color:
    case ClipKind::other: return false;
    }
    return false;
}

ClipMenuFacts facts(const ClipboardPanelViewModel& model, const ClipItem& clip)
{
    const PanelState& state = model.state();
    ClipMenuFacts facts;
    facts.clip = clip;
    const auto& selected = state.selection.multiSelectedIDs;
    facts.inMultiSelection = selected.size() >= 2 && selected.contains(clip.id);
    if (const PinRequesting* pinning = model.requests().pinning)
        facts.hasPinnedView = pinning->hasPinnedView(clip);
    const PanelSettings& settings = model.settings();
    facts.pinHotkey = model.hotkeySettings().pinFirstItem;
    for (const FilterCategory& category : settings.categories)
        if (category.isManual()) facts.manualCategories.push_back(category);
    const auto situation = state.sync.syncSituations.find(clip.id);
    facts.originalUploading = state.sync.syncStatusEnabled && situation != state.sync.syncSituations.end() &&
                              situation->second == ClipSyncSituation::originalUploading;
    const ClipTranslations& translations = model.clipTranslations();
    facts.translatable = translations.isAvailable() && ClipTranslations::isTranslatable(clip);
    facts.hasRecognizedText = ClipTranslations::canCopyRecognizedText(clip);
    return facts;
}

std::vector<ClipMenuEntry> entries(const ClipMenuFacts& facts, const CommandRegistry& registry)
{
    namespace id = panel_command;
    std::vector<ClipMenuEntry> menu;
    add(menu, registry, id::paste);
    add(menu, registry, id::pasteAsText);
    if (facts.inMultiSelection) add(menu, registry, id::startPasteQueue);
    if (facts.translatable) add(menu, registry, id::translate);
    if (facts.hasRecognizedText) add(menu, registry, id::copyRecognizedText);
    add(menu, registry, id::copy);
    add(menu, registry, id::rename);
    menu.push_back(ClipMenuEntry::separator());
    if (canPin(facts.clip.kind) && facts.hasPinnedView) {
        if (auto pin = item(registry, id::pin)) {
            // The pin shows the global key that pins the newest clip.
            if (pin->shortcut.isEmpty()) pin->shortcut = pinShortcut(facts.pinHotkey);
            menu.push_back(std::move(*pin));
        }
    }
    add(menu, registry, id::toggleSnippet);
    if (!facts.inMultiSelection) add(menu, registry, id::editAbbreviation);
    if (auto submenu = categorySubmenu(facts, registry)) menu.push_back(std::move(*submenu));
    add(menu, registry, id::quickLook);
    add(menu, registry, id::save);
    if (facts.originalUploading) {
        menu.push_back(ClipMenuEntry::separator());
        add(menu, registry, id::uploadOriginal);
    }
    menu.push_back(ClipMenuEntry::separator());
    add(menu, registry, id::deleteClips);
    tidySeparators(menu);
    return menu;
}

} // namespace tulvo::ClipRowMenuModel
