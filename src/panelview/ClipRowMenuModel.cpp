#include "panelview/ClipRowMenuModel.h"

#include "hotkeys/HotkeyBinding.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"

namespace tulvo::ClipRowMenuModel {

namespace {

QKeySequence ctrl(Qt::Key key, Qt::KeyboardModifiers more = {})
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
}

ClipMenuEntry categorySubmenu(const ClipMenuFacts& facts)
{
    ClipMenuEntry submenu = ClipMenuEntry::item(ClipMenuAction::none, QStringLiteral("menu.moveToCategory"),
                                                {}, QStringLiteral("folder"));
    submenu.kind = ClipMenuEntry::Kind::submenu;
    std::vector<ClipMenuEntry>& children = submenu.children;
    for (const FilterCategory& category : facts.manualCategories) {
        ClipMenuEntry move;
        move.action = ClipMenuAction::moveToCategory;
        move.literalTitle = category.name;
        move.categoryID = category.id;
        move.checked = !facts.inMultiSelection && facts.clip.manualCategoryID == category.id;
        move.tint = category.tint;
        children.push_back(std::move(move));
    }
    if (!facts.inMultiSelection && facts.clip.manualCategoryID) {
        children.push_back(ClipMenuEntry::separator());
        children.push_back(ClipMenuEntry::item(ClipMenuAction::removeFromCategory,
                                               QStringLiteral("menu.removeFromCategory"), {},
                                               QStringLiteral("folder.badge.minus")));
    }
    if (!children.empty()) children.push_back(ClipMenuEntry::separator());
    children.push_back(ClipMenuEntry::item(ClipMenuAction::newCategoryWithSelection,
                                           QStringLiteral("menu.newCategoryEllipsis"), {},
                                           QStringLiteral("folder.badge.plus")));
    return submenu;
}

ClipMenuEntry snippetItem(const ClipMenuFacts& facts)
{
    const QKeySequence shortcut = ctrl(Qt::Key_S);
    if (facts.inMultiSelection) {
        ClipMenuEntry entry =
            facts.multiSelectionHasNonSnippet
                ? ClipMenuEntry::item(ClipMenuAction::toggleSnippet, QStringLiteral("menu.addNToSnippets"),
                                      shortcut, QStringLiteral("star"))
                : ClipMenuEntry::item(ClipMenuAction::toggleSnippet,
                                      QStringLiteral("menu.removeNFromSnippets"), shortcut,
                                      QStringLiteral("star.fill"));
        entry.countArgument = facts.multiSelectionCount;
        return entry;
    }
    if (facts.clip.isSnippet)
        return ClipMenuEntry::item(ClipMenuAction::toggleSnippet, QStringLiteral("menu.removeFromSnippets"),
                                   shortcut, QStringLiteral("star.fill"));
    return ClipMenuEntry::item(ClipMenuAction::toggleSnippet, QStringLiteral("menu.addToSnippets"), shortcut,
                               QStringLiteral("star"));
}

} // namespace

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
    facts.multiSelectionCount = static_cast<int>(selected.size());
    facts.inMultiSelection = selected.size() >= 2 && selected.contains(clip.id);
    for (const ClipItem& listed : state.list.items)
        if (selected.contains(listed.id) && !listed.isSnippet) {
            facts.multiSelectionHasNonSnippet = true;
            break;
        }
    facts.pasteQueueEnabled = model.pasteQueueEnabled();
    facts.textExpansionEnabled = model.textExpansionEnabled();
    const AppSettings& settings = model.settings();
    facts.pinHotkey = settings.pinFirstItemHotkey;
    facts.textExpansionPrefix = settings.textExpansionPrefix;
    for (const FilterCategory& category : settings.categories)
        if (category.isManual()) facts.manualCategories.push_back(category);
    const auto situation = state.sync.syncSituations.find(clip.id);
    facts.originalUploading = state.sync.syncStatusEnabled && situation != state.sync.syncSituations.end() &&
                              situation->second == ClipSyncSituation::originalUploading;
    facts.uploadInFlight = state.sync.syncUploadProgress.contains(clip.id);
    facts.quickLookAvailable = model.hasFeature(Feature::quickLook);
    facts.pinningAvailable = model.hasFeature(Feature::pinning);
    return facts;
}

std::vector<ClipMenuEntry> entries(const ClipMenuFacts& facts)
{
    std::vector<ClipMenuEntry> menu;
    const ClipItem& clip = facts.clip;
    const int n = facts.multiSelectionCount;

    menu.push_back(ClipMenuEntry::item(ClipMenuAction::paste, QStringLiteral("menu.paste"),
                                       QKeySequence(Qt::Key_Return), QStringLiteral("doc.on.clipboard")));
    menu.push_back(ClipMenuEntry::item(ClipMenuAction::pasteText, QStringLiteral("menu.pasteAsText"),
                                       ctrl(Qt::Key_Return), QStringLiteral("text.alignleft")));
    if (facts.inMultiSelection && facts.pasteQueueEnabled) {
        ClipMenuEntry queue = ClipMenuEntry::item(
            ClipMenuAction::startPasteQueue, QStringLiteral("menu.pasteQueueN"),
            QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key_Return)), QStringLiteral("list.number"));
        queue.countArgument = n;
        menu.push_back(std::move(queue));
    }
    menu.push_back(ClipMenuEntry::item(ClipMenuAction::copyClip, QStringLiteral("menu.copy"), ctrl(Qt::Key_C),
                                       QStringLiteral("doc.on.doc")));
    menu.push_back(ClipMenuEntry::item(ClipMenuAction::renameClip, QStringLiteral("category.menu.rename"),
                                       ctrl(Qt::Key_R), QStringLiteral("pencil")));
    menu.push_back(ClipMenuEntry::separator());

    if (facts.pinningAvailable && canPin(clip.kind)) {
        ClipMenuEntry pin =
            facts.inMultiSelection
                ? ClipMenuEntry::item(ClipMenuAction::pin, QStringLiteral("menu.pinN"), {},
                                      QStringLiteral("pin"))
                : ClipMenuEntry::item(ClipMenuAction::pin, QStringLiteral("panel.pinToDesktop"), {},
                                      QStringLiteral("pin"));
        if (facts.inMultiSelection) pin.countArgument = n;
        pin.shortcut = pinShortcut(facts.pinHotkey);
        menu.push_back(std::move(pin));
    }
    menu.push_back(snippetItem(facts));
    if (facts.textExpansionEnabled && !facts.inMultiSelection) {
        ClipMenuEntry abbreviation =
            ClipMenuEntry::item(ClipMenuAction::editAbbreviation, QStringLiteral("menu.setAbbreviation"),
                                ctrl(Qt::Key_K), QStringLiteral("keyboard"));
        if (const auto active = activeAbbreviation(clip)) {
            abbreviation.titleKey = QStringLiteral("menu.editAbbreviation");
            abbreviation.textArgument = facts.textExpansionPrefix + *active;
        }
        menu.push_back(std::move(abbreviation));
    }
    menu.push_back(categorySubmenu(facts));
    if (facts.quickLookAvailable)
        menu.push_back(ClipMenuEntry::item(ClipMenuAction::quickLook, QStringLiteral("menu.view"),
                                           ctrl(Qt::Key_I), QStringLiteral("eye")));
    menu.push_back(ClipMenuEntry::item(ClipMenuAction::save, QStringLiteral("menu.saveToFile"),
                                       ctrl(Qt::Key_D), QStringLiteral("square.and.arrow.down")));
    if (facts.originalUploading) {
        menu.push_back(ClipMenuEntry::separator());
        ClipMenuEntry upload =
            ClipMenuEntry::item(ClipMenuAction::uploadOriginal, QStringLiteral("sync.list.uploadOriginal"),
                                {}, QStringLiteral("icloud.and.arrow.up"));
        upload.enabled = !facts.uploadInFlight;
        menu.push_back(std::move(upload));
    }
    menu.push_back(ClipMenuEntry::separator());
    ClipMenuEntry remove =
        facts.inMultiSelection
            ? ClipMenuEntry::item(ClipMenuAction::deleteClip, QStringLiteral("menu.deleteN"), {},
                                  QStringLiteral("trash"))
            : ClipMenuEntry::item(ClipMenuAction::deleteClip, QStringLiteral("common.delete"), {},
                                  QStringLiteral("trash"));
    if (facts.inMultiSelection) remove.countArgument = n;
    remove.shortcut = ctrl(Qt::Key_Backspace);
    menu.push_back(std::move(remove));
    return menu;
}

} // namespace tulvo::ClipRowMenuModel
