#pragma once

// Turning the panel's selection into paste and copy requests: the selected clip, a clip chosen by
// number, the multi-selection in its selection order (as one joined text or as segments), the
// paste queue, and copying a clip without pasting. Image and file clips are pasted only when their
// content is on this machine; otherwise it is fetched through the sync hooks first. The pasting
// itself is the application's, reached through the callbacks table.
//
// Paste log lines name the clip's id, kind and size, never its content.
//
// Main thread; store calls run on the background executor and come back on the main queue, tied to
// the owner's lifetime.

#include "panel/HistoryList.h"
#include "panel/ListNavigation.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/PanelToasts.h"
#include "panel/SelectionRules.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class ClipSyncing;
class Lifetime;

class PanelPaste {
public:
    // Paste by number reaches the first this many rows.
    static constexpr int kShortcutRows = 9;

    PanelPaste(PanelState& state, SelectionRules& selection, HistoryList& list, ListNavigation& navigation,
               PanelToasts& toasts, const PanelRequests& requests, const PointerHiding& setPointerHidden,
               std::shared_ptr<ClipSyncing> sync, PanelServicesForList services, const Lifetime& lifetime);

    // Confirms the selection: loads the next page on the load-more row, pastes two or more
    // multi-selected clips, else the selected clip.
    void pasteSelected(bool plainText);
    // Pastes the n-th listed clip (1 to 9).
    void pasteShortcut(int n);
    // Hands two or more multi-selected clips to the paste queue where the build has one; otherwise
    // pastes as pasteSelected does.
    void startPasteQueue();
    // Pastes one clip; an image or file clip whose content is elsewhere is fetched first.
    void requestPaste(const ClipItem& clip, bool plainText);
    // After a paste: with the setting on, the clip becomes the newest and the list starts over at
    // the top.
    void promoteAfterPaste(ClipID id);
    // Selects the clip and puts it on the clipboard as the program's own write, without pasting. A
    // clip whose content is elsewhere is fetched first; the clipboard is left alone when it cannot be.
    void copyFromPointer(const ClipItem& clip);

    // The segments of a multi-paste of these clips (with their texts, none where unreadable), in
    // paste order: runs of text-like clips joined with line feeds, other clips one segment each.
    static std::vector<MultiPasteSegment>
    multiPasteSegments(const std::vector<std::pair<ClipItem, std::optional<QString>>>& entries);
    // Text, rich text, HTML, colour and link clips paste as text in a multi-paste.
    static bool pastesAsText(ClipKind kind);

private:
    void pasteMultiSelection();
    void applyMultiPaste(std::vector<MultiPasteSegment> segments);
    void pasteWhenContentIsHere(const ClipItem& clip, bool plainText);
    // Fetches content that is only on another device through the sync hooks, with toasts; runs
    // `fetched` once the download reports success.
    void withContentFetched(const ClipItem& clip, std::function<void()> fetched);
    void pasteFetched(const ClipItem& clip, bool plainText);
    void copyToClipboard(const ClipItem& clip);
    void writeAndPromote(ClipID id, const std::vector<Representation>& representations);

    PanelState& m_state;
    SelectionRules& m_selection;
    HistoryList& m_list;
    ListNavigation& m_navigation;
    PanelToasts& m_toasts;
    const PanelRequests& m_requests;
    const PointerHiding& m_setPointerHidden;
    // Where content that is on another computer is fetched from; none without sync.
    std::shared_ptr<ClipSyncing> m_sync;
    PanelServicesForList m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
