#pragma once

// What the panel needs of cloud sync for its listed clips: where each clip stands, and moving a
// clip's original content up or down. The application implements it over the sync engine; until
// there is one, the panel runs without (its sync state stays empty and transfers do nothing).
//
// Every call returns at once; `done` and `progress` may be called on any thread, `done` once.

#include "panel/PanelState.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace tulvo {

class ClipSyncing {
public:
    using Situations = std::unordered_map<ClipID, ClipSyncSituation>;

    virtual ~ClipSyncing() = default;

    // The situations of those clips; clips it knows nothing of are left out. A failure gives an
    // empty map.
    virtual void loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done) = 0;
    // Uploads the clip's original now; `done` says whether it was uploaded.
    virtual void uploadOriginal(ClipID id, std::function<void(double)> progress,
                                std::function<void(bool)> done) = 0;
    // Downloads the original of a clip that came from another computer.
    virtual void downloadOriginal(ClipID id, std::function<void(double)> progress,
                                  std::function<void(bool)> done) = 0;

    // Whether the original of a clip from another computer can be downloaded now.
    virtual void canDownload(ClipID id, std::function<void(bool)> done) = 0;
    // The note shown for a clip whose content is on another computer, none when it is here; and the
    // size of that content when known.
    virtual void resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done) = 0;
    virtual void resolveRemoteByteSize(ClipID id, std::function<void(std::optional<std::int64_t>)> done) = 0;

protected:
    ClipSyncing() = default;
    ClipSyncing(const ClipSyncing&) = default;
    ClipSyncing& operator=(const ClipSyncing&) = default;
};

} // namespace tulvo
