#pragma once

// The road from a chosen clip to a paste into the application that was in front when the panel
// opened: one clip (as it is or as plain text), a combined text, or a list of segments pasted one
// after another. It loads the clips' representations from the history, tells the user about files
// it cannot open or content that lives on another device, writes the clipboard as the program's own
// write of a clip already recorded, and has the paste engine close the panel, bring the target back
// and post the paste key. Each result is logged; one that leaves the user to press the paste key
// shows the floating toast, whatever was pasted, and a single clip that reached the clipboard is
// promoted in the history.
//
// Paste log lines name a clip's id, kind and text length, never its content.
//
// Main thread. Store loads run on the background executor and come back on the main queue, tied to
// this object's lifetime: nothing of a paste under way runs once it is gone.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panel/PanelRequests.h"
#include "platform/SyntheticEvents.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ApplicationControl;
class BackgroundExecutor;
class ClipStore;
class GeneralPasteboard;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteEngine;
class SecurityScopedFileAccess;

class PasteRoad final : public PanelPasting {
public:
    // How long the floating toast that asks for the paste key stays.
    static constexpr double kFloatingToastDuration = 1.6;

    // Every reference and pointer must outlive the road.
    struct Services {
        std::shared_ptr<ClipStore> store;
        PasteEngine& engine;
        GeneralPasteboard& pasteboard;
        OwnPasteboardLedger& ownWrites;
        const SecurityScopedFileAccess& fileAccess;
        // Describes the target in the log lines.
        ApplicationControl& applications;
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        const Localizer& texts;
    };

    // What the road asks of the panel it pastes from; must outlive the road.
    class Surface {
    public:
        virtual ~Surface() = default;
        // The paste target: the application captured when the panel opened.
        virtual std::optional<RunningApplication> pasteTarget() const = 0;
        // Closes the panel before the target is brought back (a pinned panel stays).
        virtual void closePanelForPaste() = 0;
        // The panel's own toast, and the floating toast that shows while the panel is closed.
        virtual void showPanelToast(const QString& text) = 0;
        virtual void showFloatingToast(const QString& text, double seconds) = 0;
        // The clip is moved to the top of the history (as the settings say).
        virtual void promoteAfterPaste(std::int64_t clipID) = 0;
    };

    PasteRoad(Services services, Surface& surface);
    ~PasteRoad();

    PasteRoad(const PasteRoad&) = delete;
    PasteRoad& operator=(const PasteRoad&) = delete;

    // Each returns at once; the paste completes later.
    void paste(const ClipItem& item, bool plainText) override;
    void pasteCombinedText(const QString& text) override;
    void pasteSegments(const std::vector<MultiPasteSegment>& segments) override;

private:
    struct Loaded;

    void pasteLoaded(const ClipItem& item, bool plainText, std::vector<Representation> representations);
    void pasteSequence(std::shared_ptr<Loaded> loaded, std::size_t segmentCount);
    // Shows "paste.fileNoAccess" when any of the files cannot be opened now.
    void checkFileAccess(const std::vector<Representation>& representations);
    void checkFileAccess(const std::vector<QString>& paths);
    QString targetDescription(const std::optional<RunningApplication>& target);
    std::optional<RunningApplication> target() const;
    void showFloatingToastKey(const char* key);

    Services m_services;
    Surface& m_surface;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
