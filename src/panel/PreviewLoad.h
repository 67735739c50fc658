#pragma once

// The preview's load cycle: when the selected clip is loaded, how it becomes a PreviewSnapshot, and
// what is shown while that happens.
//
// One load runs per key (the selected clip and the model's preview reload token): a new selection or
// a reload cancels the running load and starts the next. A load first looks in the snapshot cache,
// then follows its clip's kind: rich documents, images and file clips through the panel's loaders,
// and plain text streamed through ClipTextReader (the first piece on screen at once, the later ones
// batched to at most 60 screen updates a second). After every wait a load writes nothing unless its
// clip is still the selected one and it has not been cancelled. While a load that began with nothing
// on screen takes longer than half a second, the loading indicator shows; otherwise the previous
// clip's snapshot stays up until the new one is written. A finished complete text snapshot goes into
// the cache, and 0.15 s later the next two clips in the direction of travel are warmed in it (a new
// selection cancels that).
//
// "The selected clip" is the model's selected() (the panel's preview shows that one). Main thread
// only; every delay runs on the model's main queue, every time is read from its clock. The owner
// (the preview body) calls start() when it shows and stop() when it hides, the change handlers below
// on the model's signals, and is told of every change of what to show through onChanged. Between
// stop() and start() nothing loads: the change handlers do nothing, and start() catches up with the
// selection.

#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/PlainText.h"
#include "core/Subscription.h"
#include "panel/PreviewSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ClipboardPanelViewModel;
class PreviewSnapshotCache;

class PreviewLoadCycle {
public:
    static constexpr double loadingIndicatorDelay = 0.5;
    static constexpr double prefetchDelay = 0.15;
    // At most this many screen updates a second while text streams; and an update adds at least
    // this share of what is shown already, so a text whose line runs on for megabytes is laid out
    // a few times, not once per piece.
    static constexpr double textFlushesPerSecond = 60;
    static constexpr double textFlushMinimumGrowth = 0.5;
    static constexpr int displayMaxPixel = 2560;
    // The characters of a cached text that the automatic translation's language test sees.
    static constexpr int kAutoTranslateSample = 8192;

    // Both outlive the cycle.
    PreviewLoadCycle(ClipboardPanelViewModel& model, PreviewSnapshotCache& cache);
    ~PreviewLoadCycle();
    PreviewLoadCycle(const PreviewLoadCycle&) = delete;
    PreviewLoadCycle& operator=(const PreviewLoadCycle&) = delete;

    // The snapshot on screen; the previous clip's while the next one loads.
    const std::optional<PreviewSnapshot>& displayed() const { return m_displayed; }
    // A load began with nothing on screen and has not put a snapshot on screen yet.
    bool isLoadingText() const { return m_isLoadingText; }
    bool showsLoadingIndicator() const { return m_showsLoadingIndicator; }
    // The key of the running (or last) load; none before start() and after stop().
    const std::optional<PreviewLoadKey>& key() const { return m_key; }

    // Called after each change of displayed(), isLoadingText() or showsLoadingIndicator().
    std::function<void()> onChanged;

    // Begins following the model: loads the selected clip.
    void start();
    // Stops following the model: cancels the load, the indicator and the prefetch, and forgets the
    // key. What is displayed stays until the next start() replaces it.
    void stop();
    // The model's selection changed: when the selected clip is another one, the prefetch is
    // cancelled, the screen is emptied when nothing is selected, and the new clip is loaded.
    void selectionChanged();
    // Anything else that may change the key changed (the reload token, the listed clips): loads
    // again when it did.
    void keyMayHaveChanged();

    // The selected clip's id, as loads compare it.
    std::optional<std::int64_t> selectedID() const;

private:
    struct Run;
    struct PrefetchTask;
    using Step = std::function<void()>;

    PreviewLoadKey currentKey() const;
    void restart();
    void cancelRun();
    bool isStillLoading(const Run& run) const;
    // Work for after a wait: runs `work` only while the cycle lasts and `run` may still write;
    // otherwise the load is finished without writing anything.
    template <typename Work> auto guarded(const std::shared_ptr<Run>& run, Work work);
    template <typename Argument, typename Work>
    std::function<void(Argument)> guardedOnMain(const std::shared_ptr<Run>& run, Work work);

    void notify();
    void show(PreviewSnapshot snapshot);
    void write(PreviewSnapshot snapshot);
    void beginLoading(Run& run);
    void finish(Run& run);
    void complete(const std::shared_ptr<Run>& run);

    void loadBody(const std::shared_ptr<Run>& run);
    void loadRichText(const std::shared_ptr<Run>& run);
    void loadImage(const std::shared_ptr<Run>& run);
    void loadFile(const std::shared_ptr<Run>& run);
    void loadText(const std::shared_ptr<Run>& run, Step then);
    void textChunk(const std::shared_ptr<Run>& run, const Step& then, PlainTextChunk chunk);
    void textEnded(const std::shared_ptr<Run>& run);

    void attemptImage(const std::shared_ptr<Run>& run, Step next);
    void readFilePaths(const std::shared_ptr<Run>& run, Step next);
    void readAnimatedData(const std::shared_ptr<Run>& run, Step next);
    void readRemoteDetails(const std::shared_ptr<Run>& run, Step next);

    void schedulePrefetch(const ClipItem& item);
    void cancelPrefetch();
    void prefetchNext(const std::shared_ptr<PrefetchTask>& task);
    void prefetch(const std::shared_ptr<PrefetchTask>& task, const ClipItem& item);
    void prefetchText(const std::shared_ptr<PrefetchTask>& task, const ClipItem& item, int reload);

    ClipboardPanelViewModel& m_model;
    PreviewSnapshotCache& m_cache;
    std::optional<PreviewSnapshot> m_displayed;
    bool m_isLoadingText = false;
    bool m_showsLoadingIndicator = false;
    std::optional<PreviewLoadKey> m_key;
    // Between start() and stop().
    bool m_following = false;
    std::optional<std::int64_t> m_lastSelectedID;
    std::shared_ptr<Run> m_run;
    // The row of the previous prefetch centre, and the running prefetch.
    std::optional<std::size_t> m_prefetchPreviousIndex;
    std::shared_ptr<PrefetchTask> m_prefetchTask;
    // Last: it ends first, so no deferred work reaches a half-destroyed cycle.
    Lifetime m_lifetime;
};

} // namespace tulvo
