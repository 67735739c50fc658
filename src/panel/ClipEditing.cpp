#include "panel/ClipEditing.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "core/TextExpansion.h"
#include "expansion/TextExpansionSettings.h"
#include "panel/HistoryList.h"
#include "panel/OffMainThread.h"
#include "panel/PanelCategories.h"
#include "panel/SelectionRules.h"

#include <algorithm>
#include <utility>

namespace tulvo {

std::optional<QString> activeAbbreviation(const ClipItem& clip)
{
    if (!clip.isSnippet || !clip.snippetExpansionEnabled || !clip.snippetAbbreviation) return std::nullopt;
    QString trimmed = clip.snippetAbbreviation->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

namespace {

const ClipItem* listed(const PanelState& state, ClipID id)
{
    const auto found = state.list.itemIndexByID.find(id);
    if (found == state.list.itemIndexByID.end()) return nullptr;
    return &state.list.items[found->second];
}

// The title a toast names a clip by: its custom title, else the first line of its preview.
QString listTitle(const ClipItem& clip)
{
    if (const auto title = clip.resolvedTitle()) return *title;
    return clip.preview.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

ClipEditing::ClipEditing(PanelState& state, PanelPublisher& publisher, SelectionRules& selection,
                         HistoryList& list, const PanelRequests& requests, ClipEditingServices services,
                         const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_selection(selection), m_list(list), m_requests(requests),
      m_services(std::move(services)), m_lifetime(lifetime)
{
}

void ClipEditing::toast(const QString& text) const
{
    if (m_services.showToast) m_services.showToast(text);
}

QString ClipEditing::triggerText(const QString& abbreviation) const
{
    return m_services.expansion->prefix + abbreviation;
}

void ClipEditing::publishEditors()
{
    m_publisher.publish(PanelTopic::inlineEditors);
}

void ClipEditing::setRenamingItemID(std::optional<ClipID> id)
{
    if (m_state.editing.renamingItemID == id) return;
    m_state.editing.renamingItemID = id;
    publishEditors();
}

void ClipEditing::requestRenameCommit()
{
    ++m_state.editing.renameCommitToken;
    publishEditors();
}

void ClipEditing::commitRename(ClipID id, const QString& title)
{
    if (m_state.editing.renamingItemID != id) return;
    m_state.editing.renamingItemID.reset();
    publishEditors();
    // The new title reaches the list through the store's observation; a failure must not pass for
    // a stored title.
    runOffMain<bool>(
        m_services, m_lifetime,
        [id, title](ClipStore& store) { return store.setCustomTitle(id, title).has_value(); },
        [this](bool stored) {
            if (!stored) toast(panelText(m_services.texts, QStringLiteral("toast.couldNotRename")));
        });
}

void ClipEditing::requestAbbreviationEdit(const ClipItem& clip)
{
    if (!m_services.textExpansionEnabled) return;
    m_selection.clearMultiSelection();
    m_state.selection.selectionScrollAnchor.reset();
    m_selection.setSelectedID(clip.id);
    PanelEditingState& editing = m_state.editing;
    editing.renamingItemID.reset();
    editing.abbreviationTriggers.clear();
    editing.abbreviationEditingItemID = clip.id;
    publishEditors();
    runOffMain<std::vector<TextExpansionTrigger>>(
        m_services, m_lifetime,
        [](ClipStore& store) {
            return store.textExpansionTriggers().value_or(std::vector<TextExpansionTrigger>{});
        },
        [this](std::vector<TextExpansionTrigger> triggers) {
            m_state.editing.abbreviationTriggers = std::move(triggers);
            publishEditors();
        });
}

void ClipEditing::requestAbbreviationCommit()
{
    ++m_state.editing.abbreviationCommitToken;
    publishEditors();
}

void ClipEditing::endAbbreviationEditor()
{
    if (!m_state.editing.abbreviationEditingItemID) return;
    m_state.editing.abbreviationEditingItemID.reset();
    publishEditors();
}

void ClipEditing::dismissInlineEditors()
{
    const bool open = m_state.editing.renamingItemID || m_state.editing.abbreviationEditingItemID;
    m_state.editing.renamingItemID.reset();
    m_state.editing.abbreviationEditingItemID.reset();
    if (open) publishEditors();
}

void ClipEditing::commitAbbreviationEdit(ClipID id, const QString& text, bool viaReturn)
{
    if (m_state.editing.abbreviationEditingItemID != id) return;
    const ClipItem* clip = listed(m_state, id);
    if (!clip) {
        endAbbreviationEditor();
        return;
    }
    const QString candidate = TextExpansionConflict::sanitized(text);
    if (candidate == activeAbbreviation(*clip).value_or(QString())) {
        endAbbreviationEditor();
        return;
    }
    if (const auto conflict =
            TextExpansionConflict::conflicting(candidate, id, m_state.editing.abbreviationTriggers)) {
        // After Return the field stays open for a correction.
        if (!viaReturn) endAbbreviationEditor();
        showAbbreviationConflict(*conflict);
        return;
    }
    const ClipItem target = *clip;
    endAbbreviationEditor();
    saveAbbreviation(target, candidate.isEmpty() ? std::nullopt : std::optional<QString>(candidate));
}

void ClipEditing::restoreClip(const ClipItem& clip)
{
    m_list.applyItemUpdate(clip.id, [&](const ClipItem&) { return clip; });
}

void ClipEditing::saveAbbreviation(const ClipItem& clip, const std::optional<QString>& abbreviation)
{
    const bool becomesSnippet = abbreviation && !clip.isSnippet;
    const std::optional<QString> display =
        abbreviation ? std::optional(triggerText(*abbreviation)) : std::nullopt;
    m_list.applyItemUpdate(clip.id, [&](const ClipItem& listedClip) {
        return listedClip.withSnippet(listedClip.isSnippet || becomesSnippet)
            .withTextExpansion(abbreviation, abbreviation.has_value());
    });
    using Outcome = std::optional<StoreFailure>;
    runOffMain<Outcome>(
        m_services, m_lifetime,
        [id = clip.id, abbreviation, becomesSnippet](ClipStore& store) -> Outcome {
            if (becomesSnippet)
                if (auto made = store.setSnippet(id, true); !made) return made.error();
            if (auto set = store.setTextExpansion(id, abbreviation, abbreviation.has_value()); !set) {
                if (becomesSnippet) (void)store.setSnippet(id, false);
                return set.error();
            }
            return std::nullopt;
        },
        [this, clip, display, becomesSnippet](Outcome failure) {
            if (failure) {
                restoreClip(clip);
                toast(panelText(m_services.texts, failure->is(ClipStoreError::duplicateSnippetAbbreviation)
                                                      ? QStringLiteral("toast.abbrevTaken")
                                                      : QStringLiteral("toast.couldNotSaveExpansion")));
                return;
            }
            m_list.reloadManagedSnippets(m_lifetime.bind([this, display, becomesSnippet] {
                m_requests.textExpansion->rulesChanged();
                if (!display)
                    toast(panelText(m_services.texts, QStringLiteral("toast.abbrevRemoved")));
                else
                    toast(panelText(m_services.texts,
                                    becomesSnippet ? QStringLiteral("toast.abbrevSetAndFavorited")
                                                   : QStringLiteral("toast.abbrevSet"),
                                    *display));
            }));
        });
}

void ClipEditing::showAbbreviationConflict(const TextExpansionTrigger& trigger)
{
    const QString display = triggerText(trigger.abbreviation);
    const auto show = [this, display](const QString& ownerTitle) {
        toast(panelText(m_services.texts, QStringLiteral("toast.abbrevConflict"), display, ownerTitle));
    };
    if (const ClipItem* owner = listed(m_state, trigger.clipID)) {
        show(listTitle(*owner));
        return;
    }
    runOffMain<QString>(
        m_services, m_lifetime,
        [id = trigger.clipID](ClipStore& store) {
            const auto owner = store.item(id);
            return owner && *owner ? listTitle(**owner) : QString();
        },
        show);
}

void ClipEditing::toggleSnippetSelected()
{
    if (m_state.selection.multiSelectedIDs.size() > 1) {
        toggleSnippetForSelection();
        return;
    }
    const ClipItem* selected = m_selection.selected();
    if (!selected) return;
    const ClipItem clip = *selected;
    const bool target = !clip.isSnippet;
    const std::optional<QString> abbreviation =
        m_services.textExpansionEnabled ? clip.snippetAbbreviation : std::nullopt;
    const bool hadActive = clip.isSnippet && activeAbbreviation(clip).has_value();
    m_list.applyItemUpdate(clip.id, [&](const ClipItem& listedClip) {
        ClipItem updated = listedClip.withSnippet(target);
        // Leaving the snippets switches the abbreviation off but keeps its text for a return.
        if (hadActive && abbreviation) updated = updated.withTextExpansion(abbreviation, false);
        return updated;
    });

    enum class Outcome { snippetFailed, abbreviationRestored, flagStored };
    runOffMain<Outcome>(
        m_services, m_lifetime,
        [id = clip.id, target, abbreviation](ClipStore& store) {
            if (!store.setSnippet(id, target)) return Outcome::snippetFailed;
            if (abbreviation && target && store.setTextExpansion(id, abbreviation, true))
                return Outcome::abbreviationRestored;
            return Outcome::flagStored;
        },
        [this, id = clip.id, target, abbreviation, hadActive](Outcome outcome) {
            switch (outcome) {
            case Outcome::snippetFailed:
                m_list.applyItemUpdate(id, [&](const ClipItem& c) { return c.withSnippet(!target); });
                toast(panelText(m_services.texts, QStringLiteral("toast.couldNotUpdateSnippet")));
                return;
            case Outcome::abbreviationRestored:
                m_list.applyItemUpdate(
                    id, [&](const ClipItem& c) { return c.withTextExpansion(abbreviation, true); });
                m_requests.textExpansion->rulesChanged();
                toast(panelText(m_services.texts, QStringLiteral("toast.addedToSnippetsAbbrevRestored"),
                                triggerText(*abbreviation)));
                return;
            case Outcome::flagStored: break;
            }
            if (hadActive) {
                m_requests.textExpansion->rulesChanged();
                toast(panelText(m_services.texts, QStringLiteral("toast.removedFromSnippetsAbbrevOff"),
                                abbreviation ? triggerText(*abbreviation) : QString()));
                return;
            }
            toast(panelText(m_services.texts, target ? QStringLiteral("toast.addedToSnippets")
                                                     : QStringLiteral("toast.removedFromSnippets")));
        });
}

void ClipEditing::toggleSnippetForSelection()
{
    std::vector<ClipItem> clips;
    for (const ClipItem& clip : m_state.list.items)
        if (m_state.selection.multiSelectedIDs.contains(clip.id) &&
            std::ranges::none_of(clips, [&](const ClipItem& c) { return c.id == clip.id; }))
            clips.push_back(clip);
    if (clips.empty()) return;
    // A mixed selection becomes all snippets.
    const bool target = std::ranges::any_of(clips, [](const ClipItem& c) { return !c.isSnippet; });
    std::vector<ClipID> ids;
    for (const ClipItem& clip : clips) {
        ids.push_back(clip.id);
        m_list.applyItemUpdate(clip.id, [&](const ClipItem& c) { return c.withSnippet(target); });
    }
    runOffMain<std::vector<ClipID>>(
        m_services, m_lifetime,
        [ids, target](ClipStore& store) {
            // One failure does not stop the others.
            std::vector<ClipID> failed;
            for (const ClipID id : ids)
                if (!store.setSnippet(id, target)) failed.push_back(id);
            return failed;
        },
        [this, clips, target](std::vector<ClipID> failed) {
            if (!failed.empty()) {
                // The clips the store kept as they were are shown as they were.
                for (const ClipItem& clip : clips)
                    if (std::ranges::find(failed, clip.id) != failed.end())
                        m_list.applyItemUpdate(
                            clip.id, [&](const ClipItem& c) { return c.withSnippet(clip.isSnippet); });
                toast(panelText(m_services.texts, QStringLiteral("toast.couldNotUpdateSnippet")));
                return;
            }
            toast(panelText(m_services.texts, target ? QStringLiteral("toast.addedToSnippets")
                                                     : QStringLiteral("toast.removedFromSnippets")));
        });
}

bool ClipEditing::canReorderSnippets() const
{
    const FilterCategory category =
        PanelCategories::selectedCategory(m_list.settings().categories, m_state.list.selectedCategoryID);
    return category.usesManualSnippetOrder() && m_state.list.query.trimmed().isEmpty();
}

void ClipEditing::moveSnippet(int from, int to)
{
    const auto& items = m_state.list.items;
    if (!canReorderSnippets() || from < 0 || from >= static_cast<int>(items.size())) return;
    std::vector<ClipItem> reordered = items;
    ClipItem moved = std::move(reordered[static_cast<std::size_t>(from)]);
    reordered.erase(reordered.begin() + from);
    const int target = std::clamp(to, 0, static_cast<int>(reordered.size()));
    reordered.insert(reordered.begin() + target, std::move(moved));
    if (std::ranges::equal(reordered, items, {}, &ClipItem::id, &ClipItem::id)) return;
    std::vector<ClipID> ids;
    for (const ClipItem& clip : reordered)
        ids.push_back(clip.id);
    m_state.list.headItems = reordered;
    m_list.setItems(std::move(reordered));
    runOffMain<bool>(
        m_services, m_lifetime, [ids](ClipStore& store) { return store.setSnippetOrder(ids).has_value(); },
        [this](bool stored) {
            if (!stored) toast(panelText(m_services.texts, QStringLiteral("toast.couldNotSaveOrder")));
        });
}

} // namespace tulvo
