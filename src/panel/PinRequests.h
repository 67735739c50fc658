#pragma once

// Pinning content on the desktop, opening an image in the annotation editor and saving the
// selected clip to a file, as requests to the application: this part prepares the content (the
// clip's stored representations, the clipboard's items, a full-resolution image, an export
// payload) and hands it to the application's pinned windows and editor, or to the panel's save
// dialogs. A build without pinned windows or the editor pins and annotates nothing. Failures become
// toasts.
//
// Main thread; store reads and image decoding run on the background executor and come back on the
// main queue, tied to the owner's lifetime.

#include "panel/HistoryList.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/PanelToasts.h"
#include "panel/SelectionRules.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ClipFileSaving;
class Lifetime;
class SecurityScopedFileAccess;

class PinRequests {
public:
    // Hands the clip's image at full resolution (none without a decodable image) to the
    // completion, on the main thread.
    using FullResolutionImage = std::function<void(ClipID, std::function<void(std::optional<QImage>)>)>;

    // `fileAccess` opens the files that clips name; none: the direct channel's plain access.
    PinRequests(PanelState& state, SelectionRules& selection, PanelToasts& toasts,
                const PanelRequests& requests, ClipFileSaving& fileSaving, PanelServicesForList services,
                std::shared_ptr<const SecurityScopedFileAccess> fileAccess, const Lifetime& lifetime);

    // Pins what the clipboard holds.
    void requestPinFromClipboard();
    // Pins two or more multi-selected clips, else the selected clip; the selected clip also goes on
    // the clipboard (as the program's own write) and becomes the newest.
    void requestPinImage();
    // Pins the listed multi-selected clips, in list order, and ends the multi-selection.
    void pinSelection();
    // Pins one clip, leaving the clipboard and the clip's place in the history alone; nothing when
    // pins have no view for its content.
    void pinClip(const ClipItem& clip);
    // Whether the clip can be pinned: never without pins or when they have no view for the clip's
    // content, a file clip only when one of its files still exists. The answer comes on the main
    // thread, at once for every other kind.
    void canPinToDesktop(const ClipItem& clip, std::function<void(bool)> answer);
    // Opens the selected clip's image in the annotation editor.
    void requestAnnotateImage();
    // Hands the selected clip's files or bytes to the application's save dialogs.
    void saveSelectedToFile();

    // Where annotation images come from; by default they are decoded from the store.
    void setFullResolutionImageSource(FullResolutionImage source);
    // Text, rich text, HTML, image, file and link clips can be pinned or annotated.
    static bool canPinOrAnnotate(ClipKind kind);

private:
    // Resolves the payloads of every item, in order, on the background executor (it reads files and
    // decodes images), then hands them to `pin` on the main thread; none at all is a toast.
    void pinPayloads(std::vector<std::vector<Representation>> items,
                     std::function<void(const std::vector<PinnedContentPayload>&)> pin);
    void decodeFromStore(ClipID id, std::function<void(std::optional<QImage>)> done);

    PanelState& m_state;
    SelectionRules& m_selection;
    PanelToasts& m_toasts;
    const PanelRequests& m_requests;
    ClipFileSaving& m_fileSaving;
    PanelServicesForList m_services;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    const Lifetime& m_lifetime;
    FullResolutionImage m_fullResolutionImage;
};

} // namespace tulvo
