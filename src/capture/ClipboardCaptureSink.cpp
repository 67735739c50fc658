#include "capture/ClipboardCaptureSink.h"

#include "capture/CaptureFileSettings.h"
#include "capture/CaptureOutputPolicy.h"
#include "capture/CaptureSaveFolder.h"
#include "core/ContentHash.h"
#include "core/MainQueue.h"
#include "core/RegularFile.h"
#include "core/SerialQueue.h"
#include "core/TextRules.h"
#include "core/UTI.h"
#include "media/ThumbnailMaker.h"
#include "media/VideoThumbnailMaker.h"
#include "pasteboard/CaptureLog.h"
#include "pasteboard/PasteboardReader.h"
#include "platform/GeneralPasteboard.h"
#include "product/BuildTarget.h"
#include "settings/SettingsService.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace capture_sink_detail {

// The extension after the last dot of the file name; none for a name whose only dot leads it.
QString pathExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

QDateTime localDate(TimePoint seconds)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds * 1000.0)));
}

} // namespace capture_sink_detail

ClipboardCaptureSink::ClipboardCaptureSink(std::shared_ptr<ClipStore> store, GeneralPasteboard& pasteboard,
                                           OwnPasteboardLedger& ownWrites,
                                           std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                           MainQueue& mainQueue, BackgroundExecutor& executor,
                                           std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), CaptureOutputSink(pasteboard, ownWrites), m_store(std::move(store)),
      m_fileAccess(std::move(fileAccess)), m_mainQueue(mainQueue), m_clock(std::move(clock)),
      m_saveFolder(std::make_shared<CaptureSaveFolder>(CaptureSaveFolder::captures())),
      m_ingests(std::make_unique<SerialQueue>(executor, kQueueLabel))
{
}

ClipboardCaptureSink::~ClipboardCaptureSink()
{
    // No clipboard write or report from here on; the stores already queued still land.
    m_lifetime.end();
    m_ingests.reset();
}

void ClipboardCaptureSink::useSaveFolder(const CaptureSaveFolder& folder, SettingsService& settings)
{
    m_saveFolder = std::make_shared<CaptureSaveFolder>(folder);
    m_saveFolderSettings = &settings;
}

void ClipboardCaptureSink::deliver(const QByteArray& png, bool copyToClipboard)
{
    deliver(png, copyToClipboard, QImage());
}

void ClipboardCaptureSink::deliver(const QByteArray& png, bool copyToClipboard, const QImage& picture)
{
    // Bound to the sink: the call is dropped when the sink is gone before it runs.
    deliverLater([this, png, copyToClipboard, picture] { deliverStill(png, copyToClipboard, picture); });
}

void ClipboardCaptureSink::deliver(const QUrl& mediaFile)
{
    m_fileAccess->mint(mediaFile);
    deliverLater([this, mediaFile] { deliverMedia(mediaFile); });
}

void ClipboardCaptureSink::deliverLater(std::function<void()> delivery)
{
    m_waiting.push_back(std::move(delivery));
    // One turn per delivery, each taking the oldest still waiting.
    m_mainQueue.async(m_lifetime, [this] {
        if (m_waiting.empty()) return;
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        next();
    });
}

void ClipboardCaptureSink::deliverPending()
{
    while (!m_waiting.empty()) {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        next();
    }
}

std::shared_ptr<PendingScreenshotPNG> ClipboardCaptureSink::offerToClipboard(const QImage& picture)
{
    // Also a picture whose PNG may reach the size from which a screenshot is kept as a file: it is
    // on the clipboard as a picture at once, and its file takes the picture's place once saved.
    if (picture.isNull()) return nullptr;
    auto png = std::make_shared<PromisedData>();
    if (!writePromisedPNGToPasteboard(png)) return nullptr;
    m_offers.push_back(png);
    while (m_offers.size() > kOffersKept)
        m_offers.pop_front();
    return std::make_shared<PendingScreenshotPNG>(std::move(png));
}

bool ClipboardCaptureSink::wasOffered(const QByteArray& png)
{
    const auto offered = std::ranges::find_if(
        m_offers, [&](const std::shared_ptr<PromisedData>& offer) { return offer->made() == png; });
    if (offered == m_offers.end()) return false;
    m_offers.erase(offered);
    return true;
}

void ClipboardCaptureSink::deliverStill(const QByteArray& png, bool copyToClipboard, const QImage& picture)
{
    // On the clipboard already, since before it was encoded: stored alone, as copied.
    const bool offered = copyToClipboard && wasOffered(png);
    if (png.size() >= CaptureOutputPolicy::pngFileThreshold) {
        // Saved on the queue, not here: writing tens of megabytes must not hold up the interface.
        // The file the queue saved, if any, is read back here once the clip is stored.
        auto saved = std::make_shared<std::optional<QUrl>>();
        // The choice is read here, on the main thread; a renewed bookmark is kept back here too.
        std::optional<QByteArray> bookmark;
        if (m_saveFolderSettings) {
            m_saveFolder->migrateLegacyPathIfNeeded(*m_saveFolderSettings);
            bookmark = m_saveFolderSettings->current<CaptureFileSettings>().saveFolderBookmark;
        }
        auto renewed = std::make_shared<std::optional<QByteArray>>();
        ingest(
            [png, picture, saved, renewed, bookmark, access = m_fileAccess, now = m_clock->now(),
             write = pngFileWrite, folder = m_saveFolder] {
                *saved = CaptureOutputPolicy::writePNGToDisk(png, capture_sink_detail::localDate(now),
                                                             BuildTarget::current(), *folder, bookmark, write,
                                                             renewed.get());
                // Not saved: the screenshot stays inside the history like a small one.
                return *saved ? fileClip(*access, **saved, now) : imageClip(png, now, picture);
            },
            [png, picture, saved, renewed, bookmark, copyToClipboard, offered](ClipboardCaptureSink& sink) {
                if (*renewed && bookmark && sink.m_saveFolderSettings)
                    CaptureSaveFolder::keepRenewed(*bookmark, **renewed, *sink.m_saveFolderSettings);
                // The file replaces the picture offered before; unsaved, that picture stays.
                bool copied = false;
                if (copyToClipboard)
                    copied = *saved ? sink.writeFileToPasteboard(**saved)
                                    : offered || sink.writePNGToPasteboard(png);
                sink.report(
                    CaptureDelivery{CaptureDelivery::Image{png, picture}, *saved, copied, std::nullopt});
            });
        return;
    }
    // On the clipboard at once, while the clip is made and stored: the write is marked as in the
    // history already, so the clipboard monitor leaves it to the store.
    const bool copied = offered || (copyToClipboard && writePNGToPasteboard(png));
    ingest([png, picture, now = m_clock->now()] { return imageClip(png, now, picture); },
           [png, picture, copied](ClipboardCaptureSink& sink) {
               sink.report(
                   CaptureDelivery{CaptureDelivery::Image{png, picture}, std::nullopt, copied, std::nullopt});
           });
}

void ClipboardCaptureSink::deliverMedia(const QUrl& mediaFile)
{
    ingest(fileClipMaker(mediaFile), [mediaFile](ClipboardCaptureSink& sink) {
        const bool copied = sink.writeFileToPasteboard(mediaFile);
        sink.report(CaptureDelivery{CaptureDelivery::Media{mediaFile}, mediaFile, copied, std::nullopt});
    });
}

ClipboardCaptureSink::ClipMaker ClipboardCaptureSink::fileClipMaker(const QUrl& file) const
{
    // The time is the delivery's; the file is only opened by the maker.
    return [access = m_fileAccess, file, now = m_clock->now()] { return fileClip(*access, file, now); };
}

void ClipboardCaptureSink::ingest(ClipMaker make, Continuation then)
{
    // Bound here, on the main thread: the store call may outlive the sink.
    auto stored = m_lifetime.bind([this, then = std::move(then)] { then(*this); });
    m_ingests->async([store = m_store, make = std::move(make), stored, &mainQueue = m_mainQueue] {
        // Made here, not on the main thread: a media file is opened and its picture decoded, and
        // whatever stands behind its name must not hold up the user interface.
        const CapturedClip clip = make();
        // A capture that cannot be stored is not in the history; the log says so, never with its
        // content.
        if (const StoreResult<ClipItem> item = store->ingest(clip); !item)
            CaptureLog::refused(clip, item.error());
        mainQueue.async(stored);
    });
}

void ClipboardCaptureSink::report(const CaptureDelivery& delivery)
{
    if (onDelivered) onDelivered(delivery);
}

CapturedClip ClipboardCaptureSink::imageClip(const QByteArray& png, TimePoint now, const QImage& picture)
{
    CapturedClip clip;
    clip.kind = ClipKind::image;
    clip.subkind = ClipSubkind::screenshot;
    clip.representations = {Representation{UTI::png, png}};
    clip.preview =
        PasteboardReader::preview(ClipKind::image, std::nullopt, clip.representations, std::nullopt);
    clip.contentHash = ContentHash::image(png);
    const ThumbnailMaker thumbnails(kThumbnailMaxPixel);
    clip.thumbnailPNG = picture.isNull() ? thumbnails.makePNG(png) : thumbnails.makePNG(picture);
    clip.totalBytes = png.size();
    clip.capturedAt = now;
    return clip;
}

CapturedClip ClipboardCaptureSink::fileClip(const SecurityScopedFileAccess& access, const QUrl& url,
                                            TimePoint now)
{
    const QString path = url.path();
    const QString extension = capture_sink_detail::pathExtension(path);

    CapturedClip clip;
    clip.kind = ClipKind::fileURL;
    if (UTI::isVideoFileExtension(extension))
        clip.subkind = ClipSubkind::recording;
    else if (UTI::isImageFileExtension(extension))
        clip.subkind = ClipSubkind::imageFile;
    else if (UTI::isAudioFileExtension(extension))
        clip.subkind = ClipSubkind::audioFile;

    if (clip.subkind == ClipSubkind::recording || clip.subkind == ClipSubkind::imageFile) {
        const auto handle = access.begin({path});
        const QUrl readURL = handle.accesses.empty() ? url : handle.accesses.front().url;
        const QString readPath = readURL.toLocalFile();
        if (!readPath.isEmpty()) {
            if (clip.subkind == ClipSubkind::recording)
                clip.thumbnailPNG = VideoThumbnailMaker::firstFramePNG(readPath, kThumbnailMaxPixel);
            else
                clip.thumbnailPNG = ThumbnailMaker(kThumbnailMaxPixel)
                                        .makePNG(RegularFile::read(readPath, kThumbnailSourceLimit));
        }
        handle.stop();
    }

    clip.representations = {Representation{UTI::fileURL, url.toEncoded()}};
    clip.plainText = path;
    // A capture's file goes by its name: in a one-line title its folders would hide it.
    clip.preview =
        PasteboardReader::preview(ClipKind::fileURL, std::nullopt, clip.representations, std::nullopt);
    clip.contentHash = ContentHash::fileURLs({path});
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = now;
    return clip;
}

namespace ManualSnippetFactory {

std::optional<CapturedClip> textClip(const QString& text, TimePoint now)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty()) return std::nullopt;

    return PasteboardReader::textClip(trimmed, now);
}

} // namespace ManualSnippetFactory

} // namespace tulvo
