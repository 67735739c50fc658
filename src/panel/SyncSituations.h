#pragma once

// Where each listed clip stands in cloud sync, and the transfers of originals started from the panel.
//
// Situations are cached for the listed clips and replaced wholesale by each full refresh. Refreshes
// are ordered by a generation: a full refresh outdates every earlier full or one-clip result, and a
// one-clip refresh is dropped when a full refresh started after it. Uploads may run for several clips
// at once; one download runs at a time and a second request is dropped. Answers and progress reports
// may come on any thread; they are applied on the main thread, in the order they were reported.
//
// Main thread. Owns PanelState::sync.

#include "core/Lifetime.h"
#include "panel/ClipSyncing.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"
#include "panel/PanelTexts.h"

#include <memory>
#include <optional>

namespace tulvo {

class Localizer;
class MainQueue;

struct SyncSituationsServices {
    std::shared_ptr<ClipSyncing> sync; // none: no sync in this build
    std::shared_ptr<MainQueue> mainQueue;
    const Localizer* texts = nullptr;
    ShowToast showToast;
};

class SyncSituations {
public:
    SyncSituations(PanelState& state, PanelPublisher& publisher, SyncSituationsServices services,
                   const Lifetime& lifetime);

    // Set by the application while sync is on; turning it off empties nothing by itself (the next
    // full refresh does).
    void setSyncStatusEnabled(bool enabled);

    // Reloads the situations of all listed clips; false when nothing was asked (sync off, no
    // listed clip), in which case the cache is emptied.
    bool refreshSyncSituations();
    void refreshSyncSituation(ClipID id);
    // An upload the engine started by itself: its progress, or none when it ended.
    void setAutoUploadProgress(ClipID id, std::optional<double> progress);

    std::optional<ClipSyncSituation> syncSituation(ClipID id) const;
    std::optional<double> syncInFlightProgress(ClipID id) const;
    std::optional<QString> syncProgressLabel(ClipID id) const;

    void uploadOriginal(ClipID id);
    void downloadRemoteOriginal(ClipID id);

private:
    void publish();
    void reloadPreview();
    void toast(const QString& key);
    // `work` on the main thread, tied to the lifetime.
    std::function<void()> onMain(std::function<void()> work) const;

    PanelState& m_state;
    PanelPublisher& m_publisher;
    SyncSituationsServices m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
