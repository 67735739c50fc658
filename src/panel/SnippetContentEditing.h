#pragma once

// Saving what the snippet editor and the clipboard give a snippet: new text (which becomes a whole new
// plain-text content under the same clip id), the title, the abbreviation, or the clipboard's
// content in place of the snippet's. The store calls run in a fixed order (content, title,
// abbreviation); the first failure stops the rest, keeps what was already written and says why in a
// toast. Success reloads the managed snippets, then tells the user.
//
// Main thread; the store calls run on the background executor, the clipboard is read on the main
// thread, toasts and callbacks come back on the main queue, tied to the owner's lifetime.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "panel/HistoryList.h"
#include "panel/PanelRequests.h"
#include "panel/PanelToasts.h"

#include <QString>

#include <optional>

namespace tulvo {

class Lifetime;

class SnippetContentEditing {
public:
    // The snippet editor's operation, for choosing the toast of a failure.
    enum class Operation { saveEdits, saveEditsAndTextExpansion, replaceFromClipboard };

    SnippetContentEditing(PanelToasts& toasts, HistoryList& list, const PanelRequests& requests,
                          PanelServicesForList services, const Lifetime& lifetime);

    // Writes the new text (none: unchanged, left alone) and the title (none: no custom title).
    void saveSnippetEdits(ClipID id, const std::optional<QString>& title,
                          const std::optional<QString>& content);
    // The same, then the abbreviation: expansion is on only for one that is not blank.
    void saveSnippetEditsAndTextExpansion(ClipID id, const std::optional<QString>& title,
                                          const std::optional<QString>& content,
                                          const std::optional<QString>& abbreviation);
    // The clipboard's content, made as the clipboard capture makes a clip (any kind), becomes the
    // snippet's; then the title.
    void replaceSnippetFromClipboard(ClipID id, const std::optional<QString>& title);

    // The clip of a typed text: none when it is blank, else the text trimmed of white space and line
    // breaks at both ends, its kind decided as for a copy.
    static std::optional<CapturedClip> snippetTextClip(const QString& text, TimePoint now);
    // The toast key for a failure of the operation.
    static QString failureToastKey(Operation operation, const StoreFailure& failure);

private:
    void save(Operation operation, ClipID id, const std::optional<QString>& title,
              const std::optional<QString>& content, const std::optional<QString>& abbreviation);
    void writeInOrder(Operation operation, ClipID id, std::optional<CapturedClip> content,
                      std::optional<QString> title, std::optional<std::optional<QString>> abbreviation);

    PanelToasts& m_toasts;
    HistoryList& m_list;
    const PanelRequests& m_requests;
    PanelServicesForList m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
