#pragma once

// The preview's documents and the content editor's requests: a clip's rich text as a document, the
// size on disk of a file clip, the payload of the Quick Look command, and saving an edited text in
// place of the clip's content. Also owns the content group of the panel's state: whether the
// preview's editor is open, and the two counters that ask the preview to open its editor and to
// reload.
//
// Threads. The state is written on the main thread. The asynchronous operations run their store
// calls, parsing and file-system calls on the background executor and hand their result to `done` on
// the main thread, tied to the owner's lifetime; they never write the panel's state. Toasts are
// always shown on the main thread.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"
#include "quicklook/QuickLookController.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class QThread;

namespace tulvo {

class BackgroundExecutor;
class Lifetime;
class Localizer;
class MainQueue;

struct ClipDocumentServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // Texts of the toasts; none: the keys themselves.
    const Localizer* localizer = nullptr;
    // Shows an already localized toast; called on the main thread.
    std::function<void(const QString&)> showToast;
};

namespace ContentEditing {

// The clip that an edited text becomes: the text as typed, without its trailing line breaks (leading
// white space and indentation stay). None when the text holds nothing but white space.
std::optional<CapturedClip> editedTextClip(const QString& text, TimePoint now);

// A clip's text as the preview's editor loads it: truncated when the clip holds more than the editor
// takes.
struct EditableText {
    QString text;
    bool truncated = false;
    bool operator==(const EditableText&) const = default;
};

// The editor's text of a clip; any thread (it blocks on the store).
EditableText readEditableText(ClipStore& store, std::int64_t id, std::int64_t characterLimit);

} // namespace ContentEditing

class ClipDocuments {
public:
    template <typename T> using Done = std::function<void(T)>;

    static constexpr std::int64_t tooLargeToEditLimit = 200'000;

    // `lifetime` is the owner's; nothing is handed over after it has ended.
    // Made on the main thread.
    ClipDocuments(PanelState& state, PanelPublisher& publisher, ClipDocumentServices services,
                  const Lifetime& lifetime);

    // The clip's first RTF representation as a document, else its first HTML representation (read
    // without loading anything it points to), or none (neither, above the size limit, a failing store,
    // or cancelled). The document lives on the main thread. Cancelling the returned
    // handle before the answer arrives hands over none.
    Cancellable attributedDocument(std::int64_t id, Done<std::shared_ptr<QTextDocument>> done);
    // The summed size of a file clip's regular files; folders and missing files are not counted.
    void fileClipByteSize(const ClipItem& clip, Done<std::optional<std::int64_t>> done);
    // What the Quick Look command shows for the clip.
    void quickLookPayload(const ClipItem& clip, Done<QuickLookPayload> done);
    // The clip's text for the preview's editor, read with a limit of tooLargeToEditLimit characters
    // (a failing read or no text: the empty text, not truncated).
    void editableText(std::int64_t id, Done<ContentEditing::EditableText> done);
    // Tells the user the text is too large to edit; any thread.
    void notifyTooLargeToEdit();
    // Replaces the clip's content with the edited text; the updated clip, or none after a toast that
    // says why.
    void saveClipContentEdit(std::int64_t id, const QString& content, Done<std::optional<ClipItem>> done);

    // The content group of the state; main thread.
    void setEditingPreviewContent(bool editing);
    void requestContentEdit();
    void requestPreviewReload();

    // The name a preview window shows for a clip: its own title, else the first line of its text
    // (cut to a window title's length).
    static QString previewTitle(const ClipItem& clip);
    // The payload for a clip's representations (or a failing read), without the store; any thread.
    static QuickLookPayload payloadFor(const ClipItem& clip,
                                       const StoreResult<std::vector<Representation>>& reps);

private:
    void toast(const QString& key);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    ClipDocumentServices m_services;
    const Lifetime& m_lifetime;
    // The thread it was made on, the main thread.
    QThread* const m_mainThread;
};

} // namespace tulvo
