#pragma once

// What the panel asks of the rest of the application, one small interface per kind of request. The
// application answers each one it has; the panel's model is built from them (PanelRequests) and
// never holds a request that nothing answers.
//
// The clipboard, pasting, the panel's window and the reload of text expansion are always there.
// Pinning, annotation, the preview window, the paste queue and the settings window are
// features a build may lack: absent from the feature set, their interface is null and the panel
// shows none of their controls. The model checks at construction that the two agree.
//
// Every request is made on the main thread; an asynchronous one calls its completion once, on the
// main thread.

#include "core/ClipItem.h"
#include "core/Features.h"
#include "core/FilterCategory.h"
#include "pasteboard/PasteboardSource.h"
#include "pin/PinRequesting.h"
#include "quicklook/QuickLookController.h"
#include "settings/SettingsPlaces.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWindow;

namespace tulvo {

// Hides or shows the mouse pointer while the keyboard drives the list.
using PointerHiding = std::function<void(bool hidden)>;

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

// The clipboard as the panel uses it.
class PanelClipboard {
public:
    virtual ~PanelClipboard() = default;
    // Puts one clip's representations on the clipboard as the program's own write of a clip the
    // history already holds; false when the clipboard did not take it.
    virtual bool writeClip(const std::vector<Representation>& representations) = 0;
    // Reads the clipboard whole, as the capture reads it (with the application it came from); the
    // read happens off the main thread and `done` runs on the main thread with what it found.
    virtual void readRaw(std::function<void(RawPasteboard)> done) = 0;
};

// Pasting into the application the panel opened over.
class PanelPasting {
public:
    virtual ~PanelPasting() = default;
    virtual void paste(const ClipItem& clip, bool plainText) = 0;
    virtual void pasteCombinedText(const QString& text) = 0;
    virtual void pasteSegments(const std::vector<MultiPasteSegment>& segments) = 0;
};

// The window the panel is shown in.
class PanelWindowRequests {
public:
    virtual ~PanelWindowRequests() = default;
    // Hides the panel on the next turn of the main queue; true asks a bar to slide out slowly.
    virtual void closePanel(bool slowSlide) = 0;
    // The window that save and open dialogs attach to; null while the panel has none.
    virtual QWindow* dialogParent() const = 0;
};

// Snippets or abbreviations changed: text expansion reloads its triggers.
class TextExpansionRules {
public:
    virtual ~TextExpansionRules() = default;
    virtual void rulesChanged() = 0;
};

class PasteQueueStarting {
public:
    virtual ~PasteQueueStarting() = default;
    // A queue of these clips, pasted one per paste key; the panel hides.
    virtual void startPasteQueue(const std::vector<ClipItem>& clips) = 0;
};

class AnnotationRequesting {
public:
    virtual ~AnnotationRequesting() = default;
    virtual void annotate(const QImage& image) = 0;
};

// The preview window of a clip.
class QuickLookRequesting {
public:
    virtual ~QuickLookRequesting() = default;
    // Closes the window when it shows; otherwise opens it on what `payload` hands over.
    virtual void toggleQuickLook(QuickLookController::PayloadProvider payload) = 0;
};

// The settings window, shown at a place: made and opened there, or moved there and brought forward
// when it is already up on another page.
class SettingsWindowOpening {
public:
    virtual ~SettingsWindowOpening() = default;
    virtual void openSettings(const SettingsTarget& target) = 0;
};

// Changes of the user's own categories, for sync to pass on.
class CategorySyncing {
public:
    virtual ~CategorySyncing() = default;
    virtual void manualCategoriesUpserted(const std::vector<FilterCategory>& categories) = 0;
    virtual void manualCategoryDeleted(const QString& categoryID) = 0;
};

// Everything the panel's model asks of the application. The required ones must be set; an optional
// one is set exactly when its feature is in `features`.
struct PanelRequests {
    FeatureSet features;
    PanelClipboard* clipboard = nullptr;
    PanelPasting* pasting = nullptr;
    PanelWindowRequests* window = nullptr;
    TextExpansionRules* textExpansion = nullptr;
    CategorySyncing* categorySync = nullptr;
    // Optional, by feature.
    PasteQueueStarting* pasteQueue = nullptr;   // Feature::pasteQueue
    PinRequesting* pinning = nullptr;           // Feature::pinning
    AnnotationRequesting* annotation = nullptr; // Feature::annotation
    QuickLookRequesting* quickLook = nullptr;   // Feature::quickLook
    // Feature::settingsWindow; Feature::clipboardSettings (the categories' page) needs it too.
    SettingsWindowOpening* settings = nullptr;

    // Empty when the requests are complete and agree with the features; else what is wrong, for the
    // error the model's construction raises.
    QString inconsistency() const;
};

} // namespace tulvo
