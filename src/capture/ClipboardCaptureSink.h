#pragma once

// Puts every finished capture (a screenshot, a screen recording, an animated image, an audio
// recording) into the clipboard history, optionally onto the clipboard, and then reports the
// delivery.
//
// Both deliveries return at once. The work runs later on the main queue, bound to the sink: a sink
// destroyed before its work starts does nothing. A screenshot kept inside the history goes onto the
// clipboard first, so it can be pasted at once; its clip is stored after (made, its thumbnail drawn
// and the store called on a serial queue of the background executor, "app.tulvo.captureSink"; never
// on the main thread), then onDelivered is called. Every other delivery stores its clip first (a
// large screenshot's file saved, a media file opened and its thumbnail decoded, on the same queue),
// then writes the clipboard, since the clipboard gets the file, then calls onDelivered. The
// clipboard writes are marked as in the history already, so the clipboard monitor never records a
// capture a second time. A screenshot to be copied can go onto the clipboard before its PNG is even
// encoded (offerToClipboard()); its delivery then only stores it (and puts its file there, for one
// kept as a file). A clip the store refuses is logged (kind,
// size, error) and left out of the history; the clipboard write and the report still happen. A delivery
// reports `copiedToClipboard` only when the clipboard took the write.

#include "capture/CaptureOutputPolicy.h"
#include "capture/CaptureOutputSink.h"
#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class CaptureSaveFolder;
class GeneralPasteboard;
class MainQueue;
class OwnPasteboardLedger;
class SecurityScopedFileAccess;
class SerialQueue;
class SettingsService;

class ClipboardCaptureSink final : public QObject, public CaptureOutputSink {
    Q_OBJECT

public:
    static constexpr int kThumbnailMaxPixel = 480;
    // An image file larger than this gets no thumbnail.
    static constexpr qint64 kThumbnailSourceLimit = 256LL * 1024 * 1024;

    static constexpr const char* kQueueLabel = "app.tulvo.captureSink";
    // Offers whose delivery never came (the encoding failed) are forgotten beyond this many.
    static constexpr std::size_t kOffersKept = 8;

    // `pasteboard` and `ownWrites`, the ledger its writes are registered in, `mainQueue` and
    // `executor` must outlive the sink. Media files are opened through `fileAccess`. Every clip's
    // capture time, and the name of a large screenshot's file, come from `clock`.
    ClipboardCaptureSink(std::shared_ptr<ClipStore> store, GeneralPasteboard& pasteboard,
                         OwnPasteboardLedger& ownWrites,
                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess, MainQueue& mainQueue,
                         BackgroundExecutor& executor, std::shared_ptr<const Clock> clock,
                         QObject* parent = nullptr);
    // Waits for the stores already under way; their clipboard writes and reports are dropped.
    ~ClipboardCaptureSink() override;

    using CaptureOutputSink::deliver;
    // Large screenshots delivered from now on are saved in `folder` as the user chose it in
    // `settings`, which must outlive the sink; until this is called, in the default save folder.
    // Main thread.
    void useSaveFolder(const CaptureSaveFolder& folder, SettingsService& settings);

    // Below 20 MiB an image clip of the PNG; from 20 MiB on a file clip of the PNG saved in the
    // save folder under a name no other file has (an image clip when saving fails). The clipboard
    // gets the PNG or the file.
    void deliver(const QByteArray& png, bool copyToClipboard) override;
    // As above; the clip's thumbnail and the reported delivery are made from `picture` when it is
    // not null, and the PNG is then never decoded.
    void deliver(const QByteArray& png, bool copyToClipboard, const QImage& picture) override;
    // A file clip of the file, which always goes to the clipboard.
    void deliver(const QUrl& mediaFile) override;
    // Offers the PNG on the clipboard at once, whatever its size: readers that ask before it is
    // encoded are answered once it is. A PNG that reaches the size from which a screenshot is kept
    // as a file is replaced there by its file once saved (it stays when saving fails). The delivery
    // of the PNG handed over counts as copied when this offer was taken.
    std::shared_ptr<PendingScreenshotPNG> offerToClipboard(const QImage& picture) override;
    // The deliveries still waiting for their turn on the main queue are made now, in order: the
    // program is ending and no later turn comes. Their stores then land before the sink goes.
    void deliverPending();

    // The clip of a screenshot: an image clip of subkind screenshot with a thumbnail, made from
    // `picture` (the pixels of the PNG) unless it is null.
    static CapturedClip imageClip(const QByteArray& png, TimePoint now, const QImage& picture = {});
    // The clip of a file: its subkind and thumbnail follow the file's extension (a recording with
    // its first frame, an image file with its picture, an audio file, or none). The file is read
    // through `access`.
    static CapturedClip fileClip(const SecurityScopedFileAccess& access, const QUrl& url, TimePoint now);

    // How a large screenshot's bytes go into its file, on the sink's queue: the file's own write
    // unless set (before the first delivery).
    CaptureOutputPolicy::FileWrite pngFileWrite;

private:
    using Continuation = std::function<void(ClipboardCaptureSink&)>;
    using ClipMaker = std::function<CapturedClip()>;

    void deliverStill(const QByteArray& png, bool copyToClipboard, const QImage& picture);
    void deliverMedia(const QUrl& mediaFile);
    // fileClip() of the file, stamped now, for ingest().
    ClipMaker fileClipMaker(const QUrl& file) const;
    // Makes the clip and stores it off the main thread, then runs `then` back on the main queue if
    // the sink still exists.
    void ingest(ClipMaker make, Continuation then);
    void report(const CaptureDelivery& delivery);
    // Whether `png` is the PNG of a screenshot offered on the clipboard before it was made; that
    // offer is settled then.
    bool wasOffered(const QByteArray& png);
    // Makes `delivery` on a later turn of the main queue (outside the caller's own call), or at
    // deliverPending().
    void deliverLater(std::function<void()> delivery);

    std::shared_ptr<ClipStore> m_store;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    MainQueue& m_mainQueue;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const CaptureSaveFolder> m_saveFolder;
    SettingsService* m_saveFolderSettings = nullptr;
    // The screenshots on the clipboard whose delivery has not come yet, oldest first (main thread).
    std::deque<std::shared_ptr<PromisedData>> m_offers;
    // The stores in flight, in delivery order; destroying the queue waits for them.
    std::unique_ptr<SerialQueue> m_ingests;
    // The deliveries handed over and waiting for their turn, oldest first (main thread).
    std::deque<std::function<void()>> m_waiting;
    Lifetime m_lifetime; // last: ends first
};

// The clip of a text snippet that the user typed or edited.
namespace ManualSnippetFactory {

// Nothing when the text is empty after trimming white space and line breaks from both ends;
// otherwise a clip of the trimmed text, its kind and subkind decided from it as for a copy (a typed
// colour value becomes a colour clip, a typed link a link clip).
std::optional<CapturedClip> textClip(const QString& text, TimePoint now);

} // namespace ManualSnippetFactory

} // namespace tulvo
