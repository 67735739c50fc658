#pragma once

// What the panel's view model asks of the rest of the application. The application fills these
// when it builds the view model; one left empty is skipped silently (and one that must answer
// answers nothing). Functions that hold the application should hold it weakly.
//
// Asynchronous requests take a completion that the application calls once, on the main thread.

#include "core/ClipItem.h"
#include "core/FilterCategory.h"
#include "panel/PinnedContentPayload.h"
#include "panel/PreviewFileExport.h"
#include "pasteboard/PasteboardSource.h"
#include "settings/AppSettings.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWindow;

namespace tulvo {

// One piece of a multi-clip paste: a run of joined texts, or one clip pasted as it is.
struct MultiPasteSegment {
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct Clip {
        ClipItem clip;
        bool operator==(const Clip&) const = default;
    };
    std::variant<Text, Clip> value;
    bool operator==(const MultiPasteSegment&) const = default;
};

struct PanelCallbacks {
    template <typename T> using Completion = std::function<void(T)>;

    // Snippets or abbreviations changed, so text expansion reloads its triggers.
    std::function<void()> onTextExpansionRulesChanged;
    // Paste one clip, optionally as plain text.
    std::function<void(const ClipItem&, bool plainText)> onPasteRequested;
    std::function<void(const QString&)> onPasteCombinedText;
    std::function<void(const std::vector<MultiPasteSegment>&)> onPasteSegments;
    std::function<void(const std::vector<ClipItem>&)> onStartPasteQueue;
    // Hide the panel; true asks a bar to slide out slowly.
    std::function<void(bool slowSlide)> onPanelCloseRequested;
    std::function<void()> onQuickLookRequested;
    std::function<void(const QImage&)> onAnnotateImageRequested;
    // The window that save and open dialogs attach to.
    std::function<QWindow*()> savePanelParentWindow;
    // The panel's frame on screen, for placing the floating translation card.
    std::function<std::optional<QRectF>()> panelScreenFrame;
    std::function<void(const std::vector<FilterCategory>&)> onManualCategoriesUpserted;
    std::function<void(const QString& categoryID)> onManualCategoryDeleted;
    std::function<void()> onSyncNowRequested;
    std::function<void()> onSyncEraseCloudRequested;
    std::function<void()> onSyncStatusRefreshRequested;
    std::function<void(const QString& deviceID)> onForgetSyncDevice;
    std::function<void(std::int64_t clipID, Completion<bool>)> onSyncCanDownload;
    std::function<void(std::int64_t clipID, Completion<bool>)> onSyncAssetDownload;
    std::function<void(std::int64_t clipID, std::function<void(double)> progress, Completion<bool>)>
        onSyncAssetDownloadProgress;
    std::function<void(std::int64_t clipID, std::function<void(double)> progress, Completion<bool>)>
        onUploadOriginal;
    std::function<void(std::int64_t clipID, Completion<std::optional<QString>>)> onResolveRemoteNote;
    std::function<void(std::int64_t clipID, Completion<std::optional<std::int64_t>>)> onResolveRemoteByteSize;
    std::function<void(std::int64_t clipID, Completion<std::optional<std::int64_t>>)> onResolveFileDiskSize;

    // Hides or shows the mouse pointer while the keyboard drives the list. The view model sets it to
    // the application's override cursor; tests replace it.
    std::function<void(bool hidden)> setPointerHidden;

    // Pin content as windows on the desktop; a visible panel is hidden after the first, left as it
    // is after the second.
    std::function<void(const std::vector<PinnedContentPayload>&)> onPinImageRequested;
    std::function<void(const std::vector<PinnedContentPayload>&)> onPinClipToDesktopRequested;
    // Puts one clip's representations on the clipboard as the program's own write of a clip the
    // history already holds; false when the clipboard did not take it.
    std::function<bool(const std::vector<Representation>&)> writeClipToClipboard;
    // The clipboard's items, each as its representations.
    std::function<std::vector<std::vector<Representation>>()> readClipboard;
    // Save dialogs: copy these files somewhere, or write these bytes to a chosen file.
    std::function<void(const std::vector<QString>& paths)> onSaveFilesRequested;
    std::function<void(const PreviewDataFileExport&)> onSaveDataRequested;

    // Reads the clipboard whole, as the capture reads it (with the application it came from), for
    // turning what it holds into a clip; the read happens off the main thread and `done` is called
    // on the main thread with what it found.
    std::function<void(std::function<void(RawPasteboard)> done)> readRawClipboard;
};

} // namespace tulvo
