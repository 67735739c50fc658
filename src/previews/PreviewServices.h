#pragma once

// What the content previews share: the queues, the clock, the language tables and the caches and
// providers that outlive a single view. The application makes each of them once and hands this
// table to the preview pane, which passes it on to the view it shows. Pointers are never owned here.

#include <QString>

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class FileWorkspace;
class GeneralPasteboard;
class LinkIconSource;
class LinkTitleSource;
class LiveTextImageSupport;
class Localizer;
class MainQueue;
class MediaPlayerMaking;
class OwnPasteboardLedger;
class QuickLookThumbnailCache;
class SecurityScopedFileAccess;
class SettingsService;

struct PreviewServices {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<const Clock> clock;
    const Localizer* texts = nullptr;
    // Whether videos start muted; none: they do, and the choice is not kept.
    SettingsService* settings = nullptr;
    // Files that clips name are read through this access; the file thumbnails come from this cache;
    // reveal and open requests go to this workspace.
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess;
    std::shared_ptr<QuickLookThumbnailCache> thumbnails;
    FileWorkspace* workspace = nullptr;
    LinkTitleSource* linkTitles = nullptr;
    LinkIconSource* linkIcons = nullptr;
    // Makes the players of the audio and video previews: each one makes a new player every time it
    // shows. None: those previews play nothing.
    std::shared_ptr<MediaPlayerMaking> players;
    // Live Text over shown images; none (or no engine): no text selection on images.
    std::shared_ptr<const LiveTextImageSupport> liveText;
    // Where Live Text copies selected text, and the ledger of the program's own writes; none: no Copy.
    GeneralPasteboard* pasteboard = nullptr;
    OwnPasteboardLedger* ownPasteboardWrites = nullptr;
};

// Writes `text` to the services' clipboard as the program's own derived write (copying a path or a
// colour notation); true when the clipboard took it, false without a clipboard.
bool writeDerivedText(const PreviewServices& services, const QString& text);

} // namespace tulvo
