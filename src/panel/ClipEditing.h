#pragma once

// Editing clips in place from the panel: the inline title and abbreviation editors with their commit
// protocol, the abbreviation check against the other snippets, adding the selected clips to the
// snippets or taking them out (switching a stored abbreviation off and on again), and the manual
// order of the snippets.
//
// The store holds the truth. Where the panel shows a change at once, a store failure puts the clip
// back and says so in a toast; every store failure is reported, none is taken for success.
//
// Main thread. Owns PanelState::editing; changes listed clips only through HistoryList.

#include "core/Lifetime.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/PanelTexts.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class HistoryList;
class Localizer;
class MainQueue;
class SelectionRules;
struct TextExpansionSettings;

// The clip's abbreviation, trimmed, when it is a snippet with expansion on and the text is not blank.
std::optional<QString> activeAbbreviation(const ClipItem& clip);

struct ClipEditingServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    // Whether this build offers text expansion.
    bool textExpansionEnabled = true;
    // The text expansion settings in effect (the settings service's record); must outlive the editing.
    const TextExpansionSettings* expansion = nullptr;
    ShowToast showToast;
};

class ClipEditing {
public:
    ClipEditing(PanelState& state, PanelPublisher& publisher, SelectionRules& selection, HistoryList& list,
                const PanelRequests& requests, ClipEditingServices services, const Lifetime& lifetime);

    // The rename editor opens when a view or a key sets the clip (none closes it without commit).
    void setRenamingItemID(std::optional<ClipID> id);
    void setRenameEditorFrame(const QRectF& frame) { m_state.editing.renameEditorFrame = frame; }
    void requestRenameCommit();
    // Closes the rename editor of that clip and stores the title; a failure shows a toast.
    void commitRename(ClipID id, const QString& title);

    // Opens the abbreviation editor on the clip (selecting it) and loads the triggers in use.
    void requestAbbreviationEdit(const ClipItem& clip);
    void setAbbreviationEditorFrame(const QRectF& frame) { m_state.editing.abbreviationEditorFrame = frame; }
    void requestAbbreviationCommit();
    // Checks and stores the typed abbreviation, or reports the snippet it collides with.
    void commitAbbreviationEdit(ClipID id, const QString& text, bool viaReturn);
    // Closes both editors without committing (the panel hid).
    void dismissInlineEditors();

    // Adds the selected clip to the snippets or takes it out (the multi-selection when it holds more
    // than one clip).
    void toggleSnippetSelected();
    // Whether the snippets may be reordered by hand: the snippets category without a search.
    bool canReorderSnippets() const;
    void moveSnippet(int from, int to);

private:
    void toggleSnippetForSelection();
    void saveAbbreviation(const ClipItem& clip, const std::optional<QString>& abbreviation);
    void showAbbreviationConflict(const TextExpansionTrigger& trigger);
    QString triggerText(const QString& abbreviation) const;
    void toast(const QString& text) const;
    void publishEditors();
    void endAbbreviationEditor();
    // Puts the listed clip with that id back to `clip`.
    void restoreClip(const ClipItem& clip);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    SelectionRules& m_selection;
    HistoryList& m_list;
    const PanelRequests& m_requests;
    ClipEditingServices m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
