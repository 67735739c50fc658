#include "panel/PreviewLoad.h"

#include "core/BackgroundExecutor.h"
#include "core/FileURLPathDecoder.h"
#include "core/MainQueue.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PreviewContentDispatch.h"
#include "panel/PreviewSnapshotCache.h"

#include <QTextDocument>

namespace tulvo {

// One load of one clip. Everything the load waits for holds it; cancelling it stops its streams and
// its loading token, and makes every answer still on its way a no-op.
struct PreviewLoadCycle::Run {
    ClipItem item;
    bool cancelled = false;
    // The loading indicator's timer of this load (set true: it does nothing); none when none was
    // started.
    std::shared_ptr<bool> loadingToken;
    // The snapshot an image or file recipe builds up.
    PreviewSnapshot snapshot;
    Subscription textStream;
    Cancellable document;
    // The text stream's progress.
    QString pendingText;
    double lastFlush = 0;
    std::int64_t lastLoadedOffset = 0;
    bool firstChunk = true;
};

// One warming of the cache: its targets in order, and the read under way.
struct PreviewLoadCycle::PrefetchTask {
    std::vector<ClipItem> targets;
    std::size_t next = 0;
    bool cancelled = false;
    Subscription textStream;
    Cancellable document;

    void cancel()
    {
        cancelled = true;
        textStream.cancel();
        document.cancel();
    }
};

PreviewLoadCycle::PreviewLoadCycle(ClipboardPanelViewModel& model, PreviewSnapshotCache& cache)
    : m_model(model), m_cache(cache)
{
}

PreviewLoadCycle::~PreviewLoadCycle()
{
    m_lifetime.end();
    cancelRun();
    cancelPrefetch();
}

std::optional<std::int64_t> PreviewLoadCycle::selectedID() const
{
    if (const ClipItem* clip = m_model.selectionRules().selected()) return clip->id;
    return std::nullopt;
}

PreviewLoadKey PreviewLoadCycle::currentKey() const
{
    return {selectedID(), m_model.previewReloadToken()};
}

void PreviewLoadCycle::start()
{
    m_following = true;
    selectionChanged();
}

void PreviewLoadCycle::stop()
{
    m_following = false;
    cancelRun();
    cancelPrefetch();
    m_key.reset();
}

void PreviewLoadCycle::selectionChanged()
{
    if (!m_following) return;
    const auto id = selectedID();
    if (id != m_lastSelectedID) {
        m_lastSelectedID = id;
        cancelPrefetch();
        if (!id) {
            // Nothing selected: the preview starts afresh next time.
            m_displayed.reset();
            m_isLoadingText = false;
            m_showsLoadingIndicator = false;
            m_prefetchPreviousIndex.reset();
            notify();
        }
    }
    keyMayHaveChanged();
}

void PreviewLoadCycle::keyMayHaveChanged()
{
    if (!m_following) return;
    const PreviewLoadKey key = currentKey();
    if (m_key == key) return;
    m_key = key;
    restart();
}

void PreviewLoadCycle::restart()
{
    cancelRun();
    const ClipItem* selected = m_model.selectionRules().selected();
    if (!selected) return;
    m_run = std::make_shared<Run>();
    m_run->item = *selected;
    loadBody(m_run);
}

void PreviewLoadCycle::cancelRun()
{
    if (!m_run) return;
    m_run->cancelled = true;
    m_run->textStream.cancel();
    m_run->document.cancel();
    finish(*m_run);
    m_run.reset();
}

bool PreviewLoadCycle::isStillLoading(const Run& run) const
{
    return !run.cancelled && selectedID() == run.item.id;
}

template <typename Work> auto PreviewLoadCycle::guarded(const std::shared_ptr<Run>& run, Work work)
{
    return m_lifetime.bind([this, run, work = std::move(work)](auto&&... arguments) mutable {
        if (!isStillLoading(*run)) {
            finish(*run);
            return;
        }
        work(std::forward<decltype(arguments)>(arguments)...);
    });
}

// For answers that may come on any thread (the sync's): the guarded work runs on the main thread.
template <typename Argument, typename Work>
std::function<void(Argument)> PreviewLoadCycle::guardedOnMain(const std::shared_ptr<Run>& run, Work work)
{
    return [queue = m_model.services().mainQueue, bound = guarded(run, std::move(work))](Argument value) {
        queue->async([bound, value]() mutable { bound(std::move(value)); });
    };
}

void PreviewLoadCycle::notify()
{
    if (onChanged) onChanged();
}

void PreviewLoadCycle::show(PreviewSnapshot snapshot)
{
    m_displayed = std::move(snapshot);
    m_isLoadingText = false;
    m_showsLoadingIndicator = false;
    notify();
}

void PreviewLoadCycle::write(PreviewSnapshot snapshot)
{
    m_displayed = std::move(snapshot);
    notify();
}

void PreviewLoadCycle::beginLoading(Run& run)
{
    // The previous clip stays on screen while this one loads, without an indicator.
    if (m_displayed) return;
    m_isLoadingText = true;
    m_showsLoadingIndicator = false;
    notify();
    auto token = std::make_shared<bool>(false);
    run.loadingToken = token;
    m_model.services().mainQueue->after(loadingIndicatorDelay, m_lifetime, [this, token] {
        if (*token || !m_isLoadingText || m_displayed) return;
        m_showsLoadingIndicator = true;
        notify();
    });
}

void PreviewLoadCycle::finish(Run& run)
{
    if (run.loadingToken) *run.loadingToken = true;
}

// The end of a load that was allowed to write to its end: a complete snapshot of the clip goes into
// the cache, and the neighbours are warmed.
void PreviewLoadCycle::complete(const std::shared_ptr<Run>& run)
{
    finish(*run);
    if (!isStillLoading(*run)) return;
    const int reload = m_model.previewReloadToken();
    if (m_displayed && m_displayed->item.id == run->item.id && !m_displayed->isLoadingMoreText)
        m_cache.store(*m_displayed, reload);
    schedulePrefetch(run->item);
}

// ---- Loading by kind

void PreviewLoadCycle::loadBody(const std::shared_ptr<Run>& run)
{
    const ClipItem& item = run->item;
    if (auto cached = m_cache.snapshot(item, m_model.previewReloadToken())) {
        const bool partial = cached->isLoadingMoreText;
        if (!partial && !cached->previewAttributed)
            m_model.clipTranslations().autoTranslatePreviewedText(item, cached->previewText.left(kAutoTranslateSample));
        show(std::move(*cached));
        if (!partial) {
            complete(run);
            return;
        }
    }
    if (item.showsColorTile()) {
        PreviewSnapshot snapshot = PreviewSnapshot::empty(item);
        if (resolvedColor(snapshot)) {
            write(std::move(snapshot));
            complete(run);
            return;
        }
    }
    switch (item.kind) {
    case ClipKind::richText:
    case ClipKind::html: loadRichText(run); return;
    case ClipKind::image: loadImage(run); return;
    case ClipKind::fileURL: loadFile(run); return;
    case ClipKind::text:
    case ClipKind::color:
    case ClipKind::link:
    case ClipKind::other: break;
    }
    beginLoading(*run);
    loadText(run, [this, run] { complete(run); });
}

void PreviewLoadCycle::loadRichText(const std::shared_ptr<Run>& run)
{
    beginLoading(*run);
    run->document = m_model.documents().attributedDocument(
        run->item.id, guarded(run, [this, run](std::shared_ptr<QTextDocument> document) {
            if (document) {
                PreviewSnapshot snapshot = PreviewSnapshot::empty(run->item);
                snapshot.previewAttributed = std::move(document);
                show(std::move(snapshot));
                complete(run);
                return;
            }
            loadText(run, [this, run] { complete(run); });
        }));
}

void PreviewLoadCycle::loadImage(const std::shared_ptr<Run>& run)
{
    beginLoading(*run);
    run->snapshot = PreviewSnapshot::empty(run->item);
    attemptImage(run, [this, run] {
        readFilePaths(run, [this, run] {
            readAnimatedData(run, [this, run] {
                // Laid out at the full image's size, so that 100% is one image pixel per pixel.
                m_model.images().sizedDisplayImage(
                    run->item, displayMaxPixel, guarded(run, [this, run](std::optional<SizedImage> image) {
                        run->snapshot.previewImage = std::move(image);
                        if (run->snapshot.previewImage) {
                            show(run->snapshot);
                            complete(run);
                            return;
                        }
                        m_model.images().previewPlaceholderImage(
                            run->item, guarded(run, [this, run](std::optional<SizedImage> placeholder) {
                                run->snapshot.previewImage = std::move(placeholder);
                                readRemoteDetails(run, [this, run] {
                                    if (run->snapshot.remoteNote || run->snapshot.previewImage)
                                        show(run->snapshot);
                                    complete(run);
                                });
                            }));
                    }));
            });
        });
    });
}

void PreviewLoadCycle::loadFile(const std::shared_ptr<Run>& run)
{
    beginLoading(*run);
    run->snapshot = PreviewSnapshot::empty(run->item);
    readFilePaths(run, [this, run] {
        // The video view plays the file; no image is needed.
        if (isVideoFile(run->item.subkind) && !run->snapshot.previewFilePaths.empty()) {
            show(run->snapshot);
            complete(run);
            return;
        }
        attemptImage(run, [this, run] {
            readAnimatedData(run, [this, run] {
                m_model.images().sizedDisplayImage(
                    run->item, displayMaxPixel, guarded(run, [this, run](std::optional<SizedImage> image) {
                        run->snapshot.previewImage = std::move(image);
                        const PreviewSnapshot& snapshot = run->snapshot;
                        if (snapshot.previewImage || snapshot.previewGIFData ||
                            !snapshot.previewFilePaths.empty()) {
                            show(snapshot);
                            complete(run);
                            return;
                        }
                        // Nothing here: the content may be on another device, else the text is shown.
                        ClipSyncing* sync = m_model.services().sync.get();
                        if (!sync) {
                            loadText(run, [this, run] { complete(run); });
                            return;
                        }
                        sync->resolveRemoteNote(run->item.id,
                                                guardedOnMain<std::optional<QString>>(
                                                    run, [this, run](std::optional<QString> note) {
                                                        if (!note) {
                                                            loadText(run, [this, run] { complete(run); });
                                                            return;
                                                        }
                                                        run->snapshot.remoteNote = std::move(note);
                                                        readRemoteDetails(run, [this, run] {
                                                            show(run->snapshot);
                                                            complete(run);
                                                        });
                                                    }));
                    }));
            });
        });
    });
}

// A display image already in memory, else the placeholder while the display image is made.
void PreviewLoadCycle::attemptImage(const std::shared_ptr<Run>& run, Step next)
{
    if (auto image = m_model.images().cachedDisplayImage(run->item, displayMaxPixel)) {
        const QSizeF size = image->size();
        run->snapshot.previewImage = SizedImage{std::move(*image), size};
        write(run->snapshot);
        next();
        return;
    }
    m_model.images().previewPlaceholderImage(
        run->item, guarded(run, [this, run, next = std::move(next)](std::optional<SizedImage> placeholder) {
            if (placeholder) {
                run->snapshot.previewImage = std::move(placeholder);
                write(run->snapshot);
            }
            next();
        }));
}

void PreviewLoadCycle::readFilePaths(const std::shared_ptr<Run>& run, Step next)
{
    const PanelServices& services = m_model.services();
    auto deliver = guarded(run, [run, next = std::move(next)](std::vector<QString> paths) {
        run->snapshot.previewFilePaths = std::move(paths);
        next();
    });
    services.executor->post([store = services.store, mainQueue = services.mainQueue, id = run->item.id,
                             deliver = std::move(deliver)]() mutable {
        std::vector<QString> paths;
        if (auto reps = store->representations(id)) paths = FileURLPathDecoder::paths(*reps);
        mainQueue->async([deliver = std::move(deliver), paths = std::move(paths)]() mutable {
            deliver(std::move(paths));
        });
    });
}

void PreviewLoadCycle::readAnimatedData(const std::shared_ptr<Run>& run, Step next)
{
    m_model.images().animatedImageData(
        run->item.id, guarded(run, [run, next = std::move(next)](std::optional<QByteArray> data) {
            run->snapshot.previewGIFData = std::move(data);
            next();
        }));
}

// The note (unless one is known already), whether the content can be downloaded and its size, from
// the sync; without one there is no note, no download and no size.
void PreviewLoadCycle::readRemoteDetails(const std::shared_ptr<Run>& run, Step next)
{
    ClipSyncing* sync = m_model.services().sync.get();
    if (!sync) {
        run->snapshot.remoteDownloadable = false;
        run->snapshot.remoteByteSize.reset();
        next();
        return;
    }
    auto size = [sync, this, run, next = std::move(next)] {
        sync->resolveRemoteByteSize(run->item.id, guardedOnMain<std::optional<std::int64_t>>(
                                                      run, [run, next](std::optional<std::int64_t> bytes) {
                                                          run->snapshot.remoteByteSize = bytes;
                                                          next();
                                                      }));
    };
    auto downloadable = [sync, this, run, size = std::move(size)] {
        sync->canDownload(run->item.id, guardedOnMain<bool>(run, [run, size](bool can) {
                              run->snapshot.remoteDownloadable = can;
                              size();
                          }));
    };
    if (run->snapshot.remoteNote) {
        downloadable();
        return;
    }
    sync->resolveRemoteNote(run->item.id, guardedOnMain<std::optional<QString>>(
                                              run, [run, downloadable](std::optional<QString> note) {
                                                  run->snapshot.remoteNote = std::move(note);
                                                  downloadable();
                                              }));
}

// ---- Streamed text

void PreviewLoadCycle::loadText(const std::shared_ptr<Run>& run, Step then)
{
    run->pendingText.clear();
    run->lastFlush = m_model.services().clock->uptime();
    run->lastLoadedOffset = 0;
    run->firstChunk = true;
    auto onChunk =
        m_lifetime.bind([this, run, then](PlainTextChunk chunk) { textChunk(run, then, std::move(chunk)); });
    auto onEnd = m_lifetime.bind([this, run, then] {
        if (run->cancelled) return;
        textEnded(run);
        then();
    });
    run->textStream =
        m_model.textReader().plainTextChunks(run->item.id, std::move(onChunk), std::move(onEnd));
}

void PreviewLoadCycle::textChunk(const std::shared_ptr<Run>& run, const Step& then, PlainTextChunk chunk)
{
    if (!isStillLoading(*run)) {
        run->textStream.cancel();
        run->pendingText.clear();
        finish(*run);
        return;
    }
    if (run->firstChunk) {
        run->firstChunk = false;
        PreviewSnapshot snapshot = PreviewSnapshot::empty(run->item);
        snapshot.previewText = std::move(chunk.text);
        snapshot.previewTotalBytes = chunk.totalByteSize;
        snapshot.previewLoadedBytes = chunk.nextByteOffset;
        snapshot.isLoadingMoreText = !chunk.isFinal;
        run->lastLoadedOffset = chunk.nextByteOffset;
        const QString sample = snapshot.previewText;
        show(std::move(snapshot));
        // The previewed text may start an automatic translation of the clip.
        m_model.clipTranslations().autoTranslatePreviewedText(run->item, sample);
        return;
    }
    if (!m_displayed || m_displayed->item.id != run->item.id) {
        // The screen moved on to another clip: this stream is of no use any more.
        run->pendingText.clear();
        run->textStream.cancel();
        then();
        return;
    }
    run->pendingText += chunk.text;
    const double now = m_model.services().clock->uptime();
    const bool grownEnough =
        double(run->pendingText.size()) >= textFlushMinimumGrowth * double(m_displayed->previewText.size());
    if (chunk.isFinal || (grownEnough && now - run->lastFlush >= 1.0 / textFlushesPerSecond)) {
        m_displayed->previewText += run->pendingText;
        m_displayed->previewLoadedBytes = chunk.nextByteOffset;
        m_displayed->isLoadingMoreText = !chunk.isFinal;
        run->pendingText.clear();
        run->lastFlush = now;
        notify();
    }
    run->lastLoadedOffset = chunk.nextByteOffset;
}

void PreviewLoadCycle::textEnded(const std::shared_ptr<Run>& run)
{
    if (!isStillLoading(*run) || !m_displayed || m_displayed->item.id != run->item.id) return;
    if (!run->pendingText.isEmpty()) {
        m_displayed->previewText += run->pendingText;
        m_displayed->previewLoadedBytes = run->lastLoadedOffset;
        run->pendingText.clear();
    }
    m_displayed->isLoadingMoreText = false;
    m_isLoadingText = false;
    m_showsLoadingIndicator = false;
    notify();
}

// ---- Prefetch

void PreviewLoadCycle::schedulePrefetch(const ClipItem& item)
{
    const PanelListState& list = m_model.state().list;
    const auto found = list.itemIndexByID.find(item.id);
    if (found == list.itemIndexByID.end()) return;
    const std::size_t index = found->second;
    const int direction = m_prefetchPreviousIndex && index < *m_prefetchPreviousIndex ? -1 : 1;
    m_prefetchPreviousIndex = index;
    auto targets = PreviewPrefetcher::targets(index, direction, list.items);
    // Nothing to warm: an earlier prefetch goes on.
    if (targets.empty()) return;
    cancelPrefetch();
    auto task = std::make_shared<PrefetchTask>();
    task->targets = std::move(targets);
    m_prefetchTask = task;
    m_model.services().mainQueue->after(prefetchDelay, m_lifetime, [this, task] { prefetchNext(task); });
}

void PreviewLoadCycle::cancelPrefetch()
{
    if (!m_prefetchTask) return;
    m_prefetchTask->cancel();
    m_prefetchTask.reset();
}

void PreviewLoadCycle::prefetchNext(const std::shared_ptr<PrefetchTask>& task)
{
    if (task->cancelled || task->next >= task->targets.size()) return;
    const ClipItem item = task->targets[task->next++];
    prefetch(task, item);
}

void PreviewLoadCycle::prefetch(const std::shared_ptr<PrefetchTask>& task, const ClipItem& item)
{
    const int reload = m_model.previewReloadToken();
    if (PreviewSnapshotCache::isExcludedKind(item) || m_cache.contains(item, reload)) {
        prefetchNext(task);
        return;
    }
    if (item.kind != ClipKind::richText && item.kind != ClipKind::html) {
        prefetchText(task, item, reload);
        return;
    }
    task->document = m_model.documents().attributedDocument(
        item.id, m_lifetime.bind([this, task, item, reload](std::shared_ptr<QTextDocument> document) {
            if (task->cancelled) return;
            if (!document) {
                prefetchText(task, item, reload);
                return;
            }
            PreviewSnapshot snapshot = PreviewSnapshot::empty(item);
            snapshot.previewAttributed = std::move(document);
            m_cache.store(snapshot, reload);
            prefetchNext(task);
        }));
}

// Only the first piece is read: enough to show at once; the body streams the rest over it.
void PreviewLoadCycle::prefetchText(const std::shared_ptr<PrefetchTask>& task, const ClipItem& item,
                                    int reload)
{
    auto onChunk = m_lifetime.bind([this, task, item, reload](PlainTextChunk chunk) {
        if (task->cancelled) return;
        task->textStream.cancel();
        PreviewSnapshot snapshot = PreviewSnapshot::empty(item);
        snapshot.previewText = std::move(chunk.text);
        snapshot.previewTotalBytes = chunk.totalByteSize;
        snapshot.previewLoadedBytes = chunk.nextByteOffset;
        snapshot.isLoadingMoreText = !chunk.isFinal;
        m_cache.store(snapshot, reload);
        prefetchNext(task);
    });
    auto onEnd = m_lifetime.bind([this, task] {
        if (!task->cancelled) prefetchNext(task);
    });
    task->textStream = m_model.textReader().plainTextChunks(item.id, std::move(onChunk), std::move(onEnd));
}

} // namespace tulvo
