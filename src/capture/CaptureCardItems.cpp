#include "capture/CaptureCardItems.h"

#include "capture/ScreenCaptureSettings.h"
#include "core/BackgroundExecutor.h"
#include "core/ContentHash.h"
#include "core/MainQueue.h"
#include "core/UTI.h"
#include "localization/Localizer.h"
#include "ocr/TextRecognizing.h"
#include "pasteboard/OwnPasteboard.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/FileWorkspace.h"
#include "platform/GeneralPasteboard.h"
#include "settings/SettingsService.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tulvo {

namespace capture_card_items_detail {

// Holds the handle of a card that is built before the card exists, so that the card's own dismiss
// action can reach it.
struct CaptureCardHandleBox {
    std::optional<CaptureCardHandle> handle;
};

QByteArray encodedPNG(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

QString extensionOf(const QUrl& url)
{
    return QFileInfo(url.path()).suffix();
}

QString fileNameOf(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

} // namespace capture_card_items_detail

using capture_card_items_detail::CaptureCardHandleBox;
using capture_card_items_detail::encodedPNG;
using capture_card_items_detail::extensionOf;
using capture_card_items_detail::fileNameOf;

CaptureCardItems::CaptureCardItems(Deps deps) : m_deps(std::move(deps)) {}

CaptureCardItems::~CaptureCardItems()
{
    m_lifetime.end();
}

bool CaptureCardItems::isWorthRecognizing(QSize pixelSize)
{
    const std::int64_t pixels =
        std::int64_t(std::max(pixelSize.width(), 0)) * std::max(pixelSize.height(), 0);
    return pixels >= 1 && pixels <= ocrPixelCeiling;
}

bool CaptureCardItems::isWorthRecognizing(const QImage& image)
{
    return isWorthRecognizing(image.size());
}

std::optional<CaptureCardScreen> CaptureCardItems::screenForCard(const CaptureDelivery& delivery) const
{
    if (!delivery.sourceRect) return std::nullopt;
    for (const auto& screen : m_deps.desktop->screens())
        if (screen.frame.intersects(*delivery.sourceRect)) return screen;
    return std::nullopt;
}

void CaptureCardItems::presentCaptureCard(const CaptureDelivery& delivery)
{
    const ScreenCaptureSettings cardSettings = m_deps.settings.current<ScreenCaptureSettings>();
    if (!cardSettings.cardEnabled) return;
    auto box = std::make_shared<CaptureCardHandleBox>();
    auto item = makeCardItem(delivery, [box] {
        if (box->handle) box->handle->dismiss();
    });
    if (!item) return;
    box->handle = m_deps.cards.show(*item, cardSettings, screenForCard(delivery));
    if (!box->handle) return;
    const auto png = delivery.imageData();
    if (png && isWorthRecognizing(item->image)) recognizeTextForCard(*png, *item, *box->handle);
}

std::optional<CaptureCardItem> CaptureCardItems::makeCardItem(const CaptureDelivery& delivery,
                                                              std::function<void()> dismiss)
{
    QImage picture;
    bool isVideo = false;
    std::optional<QByteArray> png;
    if (const auto* image = std::get_if<CaptureDelivery::Image>(&delivery.content)) {
        // The pixels themselves when the delivery has them: no decode of the PNG.
        picture = image->picture.isNull() ? QImage::fromData(image->png) : image->picture;
        png = image->png;
    } else {
        const QUrl& media = std::get<CaptureDelivery::Media>(delivery.content).url;
        const QString extension = extensionOf(media);
        if (UTI::isVideoFileExtension(extension)) {
            const auto still =
                m_deps.requests.videoFirstFramePNG(media.toLocalFile(), videoThumbnailMaxPixel);
            if (!still) return std::nullopt;
            picture = QImage::fromData(*still);
            isVideo = true;
        } else if (UTI::isAudioFileExtension(extension)) {
            return makeAudioCardItem(media, std::move(dismiss));
        } else {
            QFile file(media.toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
            picture = QImage::fromData(file.readAll());
        }
    }
    if (picture.isNull()) return std::nullopt;

    CaptureCardItem item;
    item.kind = isVideo ? CaptureCardItem::Kind::video : CaptureCardItem::Kind::image;
    item.image = picture;
    item.fileURL = delivery.fileURL;
    item.title = delivery.fileURL ? fileNameOf(*delivery.fileURL)
                                  : m_deps.texts.text(isVideo ? QStringLiteral("menu.record")
                                                              : QStringLiteral("menu.screenshot"));
    const std::optional<QUrl> fileURL = delivery.fileURL;
    const std::optional<QRectF> sourceRect = delivery.sourceRect;

    item.onCopy = m_lifetime.bind([this, png, fileURL] {
        bool wrote = false;
        if (png)
            wrote = OwnPasteboard::write(m_deps.pasteboard, {{Representation{UTI::png, *png}}},
                                         OwnPasteboardWrite::alreadyRecorded, &m_deps.ownWrites);
        else if (fileURL)
            wrote = OwnPasteboard::writeFileURLs(m_deps.pasteboard, {*fileURL},
                                                 OwnPasteboardWrite::alreadyRecorded, &m_deps.ownWrites);
        confirmCopy(wrote, QStringLiteral("card.toast.copied"));
    });
    if (!isVideo && m_deps.features.has(Feature::annotation))
        item.onEdit = m_lifetime.bind([this, png, picture, dismiss] {
            if (png)
                if (const auto undecorated = m_deps.requests.undecoratedCapture(*png)) {
                    const QImage original = QImage::fromData(undecorated->png);
                    if (!original.isNull()) {
                        // The edited result gets its shadow again.
                        dismiss();
                        m_deps.requests.annotate(original, undecorated->scale, false, true);
                        return;
                    }
                }
            if (picture.isNull()) return;
            dismiss();
            m_deps.requests.annotate(picture, 1.0, false, false);
        });
    if (m_deps.features.has(Feature::pinning))
        item.onPin = m_lifetime.bind([this, png, picture, fileURL, isVideo, sourceRect, dismiss] {
            dismiss();
            if (png)
                if (const auto undecorated = m_deps.requests.undecoratedCapture(*png)) {
                    const QImage original = QImage::fromData(undecorated->png);
                    if (!original.isNull()) {
                        pinFromCard(original, undecorated->png, std::nullopt, false, sourceRect);
                        return;
                    }
                }
            pinFromCard(picture, png, fileURL, isVideo, sourceRect);
        });
    if (fileURL) {
        const QUrl file = *fileURL;
        item.onReveal = m_lifetime.bind([this, file] { reveal(file); });
        item.onDelete = m_lifetime.bind([this, file, dismiss] { remove(file, dismiss); });
    }
    item.onOpen = m_lifetime.bind([this, fileURL] {
        if (fileURL) open(*fileURL);
    });
    return item;
}

CaptureCardItem CaptureCardItems::makeAudioCardItem(const QUrl& url, std::function<void()> dismiss)
{
    CaptureCardItem item;
    item.kind = CaptureCardItem::Kind::audio;
    item.fileURL = url;
    item.title = fileNameOf(url);
    if (const auto finished = m_deps.requests.lastFinishedAudio(); finished && finished->url == url) {
        item.waveform = finished->waveform;
        item.duration = finished->duration;
    }
    item.onCopy = m_lifetime.bind([this, url] {
        const bool wrote = OwnPasteboard::writeFileURLs(
            m_deps.pasteboard, {url}, OwnPasteboardWrite::alreadyRecorded, &m_deps.ownWrites);
        confirmCopy(wrote, QStringLiteral("card.toast.copied"));
    });
    item.onReveal = m_lifetime.bind([this, url] { reveal(url); });
    item.onDelete = m_lifetime.bind([this, url, dismiss = std::move(dismiss)] { remove(url, dismiss); });
    item.onOpen = m_lifetime.bind([this, url] { open(url); });
    return item;
}

void CaptureCardItems::recognizeTextForCard(const QByteArray& png, const CaptureCardItem& item,
                                            const CaptureCardHandle& handle)
{
    // The recognition holds what it reads; only the way back needs this object.
    // The card's own picture is read, not a decoding of the PNG: at 8K a region's pixels are tens
    // of megabytes, held once. Named as the history names the clip's picture (the PNG's content
    // hash, the full size), the reading is shared with the history's own recognition of the clip.
    m_deps.executor.post(
        [recognizer = m_deps.recognizer, png, picture = item.image, mainQueue = m_deps.mainQueue,
         apply = m_lifetime.bind([this, item, handle](const OCROutcome& outcome) {
             if (outcome.kind != OCROutcome::Kind::recognized) return;
             const QString text = outcome.text.trimmed();
             if (text.isEmpty()) return;
             CaptureCardItem::Action translate;
             if (item.onEdit && m_deps.requests.isTranslationAvailable())
                 translate = m_lifetime.bind([this, picture = item.image, handle] {
                     if (picture.isNull()) return;
                     handle.dismiss();
                     m_deps.requests.annotate(picture, 1.0, true, false);
                 });
             auto copyText = m_lifetime.bind([this, text] {
                 const bool wrote = OwnPasteboard::writeString(OwnPasteboardWrite::derived, text,
                                                               m_deps.pasteboard, &m_deps.ownWrites);
                 confirmCopy(wrote, QStringLiteral("card.toast.textCopied"));
             });
             handle.update(item.addingCopyText(std::move(copyText), std::move(translate)));
         })]() mutable {
            OCROutcome outcome = OCROutcome::failed();
            if (recognizer) {
                RecognitionRequest request;
                request.picture = RecognitionKey{ContentHash::image(png), picture.size()};
                QStringList texts;
                for (const RecognizedLine& line : recognizer->recognizeLines(picture, request))
                    texts.append(line.text);
                outcome = OCROutcome::recognized(texts.join(u'\n'));
            }
            mainQueue->async([apply = std::move(apply), outcome]() mutable { apply(outcome); });
        });
}

void CaptureCardItems::pinFromCard(const QImage& image, const std::optional<QByteArray>& png,
                                   const std::optional<QUrl>& fileURL, bool isVideo,
                                   const std::optional<QRectF>& rect)
{
    CaptureCardPin pin;
    pin.image = image;
    // A card without PNG bytes (a movie's still, an animated image) pins its picture as PNG, so the
    // recorded type always names the bytes.
    pin.data = png ? *png : encodedPNG(image);
    pin.pasteboardType = UTI::png;
    pin.title = fileURL ? fileNameOf(*fileURL) : m_deps.texts.text(QStringLiteral("menu.screenshot"));
    if (fileURL) pin.sourceFile = fileURL->toLocalFile();
    if (isVideo && fileURL) pin.videoPath = fileURL->toLocalFile();
    if (rect) {
        pin.displayPointSize = rect->size();
        pin.preferredFrame = *rect;
    }
    m_deps.requests.pin(pin);
}

void CaptureCardItems::confirmCopy(bool wrote, const QString& copiedKey)
{
    m_deps.requests.showToast(m_deps.texts.text(wrote ? copiedKey : QStringLiteral("card.toast.copyFailed")),
                              toastSeconds);
}

void CaptureCardItems::reveal(const QUrl& file)
{
    m_deps.files.showItemsInFileManager({file});
}

void CaptureCardItems::open(const QUrl& file)
{
    m_deps.files.openWithDefaultApplication(file);
}

void CaptureCardItems::remove(const QUrl& file, const std::function<void()>& dismiss)
{
    m_deps.requests.trash(file, m_lifetime.bind([this, dismiss](bool moved) {
        if (!moved) return;
        dismiss();
        m_deps.requests.showToast(m_deps.texts.text(QStringLiteral("card.toast.deleted")), toastSeconds);
    }));
}

} // namespace tulvo
