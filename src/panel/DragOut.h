#pragma once

// Dragging clips out of the panel. At the press on a row or card (without Ctrl or Shift) the panel
// prepares what a drag of that clip, or of the whole multi-selection it belongs to, would carry:
// the contents are read from the store on the background executor and come back as items
// (DragOutContents); a preparation that a newer press or the end of the drag has overtaken is
// dropped and its files removed. While the drag runs, leaving the panel asks the application to
// close it 0.3 s later (on the injected clock) unless the pointer comes back, the drag ends or the
// panel is pinned; a drop outside the panel closes it at once.
//
// Image files of a payload are removed once their drag is over (after a grace period, so that the
// application that took the drop can still copy them), when a new press replaces an unused
// payload, when the panel ends, and, from earlier runs, when the panel starts.
//
// Main thread. Owns PanelState::drag.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "panel/DragOutContents.h"
#include "panel/DragTempFiles.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"

#include <functional>
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class ListNavigation;
class MainQueue;

struct DragOutServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    std::shared_ptr<const DragTempFiles> files;
};

class DragOut {
public:
    // The close request follows this long after the pointer left the panel.
    static constexpr double kCloseAfterLeavingSeconds = 0.3;
    // A finished drag's files stay this long for the application that took the drop.
    static constexpr double kFileGraceSeconds = 60;

    // Removes the files an earlier run left behind. A drag that leaves the panel, or a drop elsewhere,
    // closes the panel through `window` (a bar slides out slowly); `lifetime` is the owner's.
    DragOut(PanelState& state, PanelPublisher& publisher, const ListNavigation& navigation,
            DragOutServices services, PanelWindowRequests& window, const Lifetime& lifetime);
    // Removes the files of the payload and of drags still in their grace period.
    ~DragOut();
    DragOut(const DragOut&) = delete;
    DragOut& operator=(const DragOut&) = delete;

    // The pointer went down on `clip` without Ctrl or Shift.
    void prepareDragPayload(const ClipItem& clip);
    // The pointer went up without a drag: the prepared payload is dropped.
    void cancelDragPreparation();
    // A drag of the prepared payload began (the view took the items).
    void beginDragOut();
    // Where the pointer is while the drag moves.
    void dragOutMoved(bool insidePanel);
    // A drop target inside the panel (a category tab) took the drop itself.
    void setDragHandledInternally(bool handled);
    void setCurrentDragImage(std::optional<QImage> image);
    // The drag ended, with a drop (`dropped`) or without.
    void endDragOut(bool dropped);

private:
    void cancelHideWork();
    void clearPayload();
    // Removes the folders now (on the executor), or after the grace period.
    void retireFolders(std::vector<QString> folders, bool afterGrace);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    const ListNavigation& m_navigation;
    DragOutServices m_services;
    PanelWindowRequests& m_window;
    const Lifetime& m_lifetime;
    // Folders of finished drags waiting for their grace period, with the handles that remove them.
    std::vector<std::pair<QString, Cancellable>> m_retiring;
};

} // namespace tulvo
