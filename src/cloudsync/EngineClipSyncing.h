#pragma once

// The panel's sync of its listed clips over the sync engine and the history: where each listed clip
// stands (from the history's sync rows), the note and size of a clip whose original is on another
// computer, and moving an original up or down through the engine.
//
// Threads. Every call returns at once. The history is read on the background executor, never on
// the GUI thread; transfers run on the engine's own queue. `done` and `progress` come on those
// threads (the panel hops to the main thread itself), except the note, whose text is looked up in
// the interface language on the main queue. Work still waiting when this object goes is dropped
// unanswered, as the panel that asked is gone too.

#include "core/Lifetime.h"
#include "panel/ClipSyncing.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class ClipSyncStoring;
class Localizer;
class MainQueue;
class SyncEngine;

class EngineClipSyncing final : public ClipSyncing {
public:
    // Note keys: the original waits in the cloud, or it is only on the computer that made the clip.
    static constexpr auto kNoteDownloadableKey = u"sync.details.state.downloadable";
    static constexpr auto kNoteOnlyRemoteKey = u"sync.details.state.onlyRemote";

    // Each reference must outlive the object.
    struct Deps {
        std::shared_ptr<SyncEngine> engine;
        std::shared_ptr<ClipSyncStoring> store;
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<MainQueue> mainQueue;
        const Localizer& texts;
    };

    explicit EngineClipSyncing(Deps deps);
    ~EngineClipSyncing() override;

    EngineClipSyncing(const EngineClipSyncing&) = delete;
    EngineClipSyncing& operator=(const EngineClipSyncing&) = delete;

    void loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done) override;
    void uploadOriginal(ClipID id, std::function<void(double)> progress,
                        std::function<void(bool)> done) override;
    void downloadOriginal(ClipID id, std::function<void(double)> progress,
                          std::function<void(bool)> done) override;
    void canDownload(ClipID id, std::function<void(bool)> done) override;
    void resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done) override;
    void resolveRemoteByteSize(ClipID id, std::function<void(std::optional<std::int64_t>)> done) override;

private:
    Deps m_deps;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
