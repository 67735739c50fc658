#pragma once

// The seam through which the capture side hands finished captures to the clipboard history: still
// images as PNG bytes, recordings and other media as files. The sink stores the capture, puts it on
// the clipboard when asked, and reports what it did through onDelivered.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tulvo {

class GeneralPasteboard;
class OwnPasteboardLedger;
class PromisedData;

// The PNG of a screenshot that went onto the clipboard before it was encoded. Whoever encodes it
// hands it over once, on any thread; the clipboard's readers that asked meanwhile get it then.
// Gone without it (the encoding failed or was dropped), those readers are refused.
class PendingScreenshotPNG {
public:
    explicit PendingScreenshotPNG(std::shared_ptr<PromisedData> data);
    ~PendingScreenshotPNG();
    PendingScreenshotPNG(const PendingScreenshotPNG&) = delete;
    PendingScreenshotPNG& operator=(const PendingScreenshotPNG&) = delete;

    // Only the first call counts; an empty PNG tells it could not be made.
    void fulfil(const QByteArray& png) const;

private:
    std::shared_ptr<PromisedData> m_data;
};

// What a sink reports after storing a capture.
struct CaptureDelivery {
    // The PNG bytes of a screenshot (also when the PNG was saved as a file), and the pixels they
    // were made of when the deliverer had them (null otherwise): shown without decoding the PNG.
    struct Image {
        QByteArray png;
        QImage picture = {};
        bool operator==(const Image&) const = default;
    };
    // A movie, animated image or audio file.
    struct Media {
        QUrl url;
        bool operator==(const Media&) const = default;
    };
    using Content = std::variant<Image, Media>;

    Content content;
    // The file that now holds the capture, when there is one.
    std::optional<QUrl> fileURL;
    // Whether the delivery wrote the capture to the general clipboard (and the clipboard took it).
    bool copiedToClipboard = false;
    // The capture's rectangle on screen, when the sink knows it.
    std::optional<QRectF> sourceRect;

    bool operator==(const CaptureDelivery&) const = default;

    // The PNG bytes of an image delivery; nothing for media.
    std::optional<QByteArray> imageData() const;
};

class CaptureOutputSink {
public:
    // Writes to `pasteboard` are registered in `ownWrites`; both must outlive the sink.
    CaptureOutputSink(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ownWrites)
        : m_pasteboard(pasteboard), m_ownWrites(ownWrites)
    {
    }
    virtual ~CaptureOutputSink() = default;

    CaptureOutputSink(const CaptureOutputSink&) = delete;
    CaptureOutputSink& operator=(const CaptureOutputSink&) = delete;

    // Called after each delivery; set by the capture coordinator when it starts.
    std::function<void(const CaptureDelivery&)> onDelivered;

    // A finished screenshot; `copyToClipboard` also puts it on the general clipboard.
    virtual void deliver(const QByteArray& png, bool copyToClipboard) = 0;
    // The same with the pixels `png` was made of (null: not at hand), from which the sink makes what
    // it shows instead of decoding the PNG. A sink that cannot use them delivers the PNG alone.
    virtual void deliver(const QByteArray& png, bool copyToClipboard, const QImage& picture)
    {
        static_cast<void>(picture);
        deliver(png, copyToClipboard);
    }
    // A finished movie, animated image or audio file.
    virtual void deliver(const QUrl& mediaFile) = 0;
    // A screenshot to be copied whose PNG is still to be encoded from `picture`: onto the clipboard
    // at once, its PNG handed to what this returns once made, and then delivered as usual with
    // deliver(png, true, ...), which stores it and leaves the clipboard as it is (a PNG kept as a
    // file is replaced there by its file). Nothing when the clipboard cannot take it yet: deliver
    // it as usual, which copies it then. Main thread.
    virtual std::shared_ptr<PendingScreenshotPNG> offerToClipboard(const QImage& picture)
    {
        static_cast<void>(picture);
        return nullptr;
    }
    // A finished screenshot that also goes to the clipboard.
    void deliver(const QByteArray& png) { deliver(png, true); }

protected:
    // Both put the capture on the general clipboard as content already in the history (the clipboard
    // monitor therefore skips it), stamped with this application as its source. True when the
    // clipboard took the write: a delivery says it copied only then.
    bool writePNGToPasteboard(const QByteArray& png);
    bool writeFileToPasteboard(const QUrl& file);
    // The same for a PNG that `png` makes later.
    bool writePromisedPNGToPasteboard(std::shared_ptr<PromisedData> png);

    GeneralPasteboard& pasteboard() const { return m_pasteboard; }

private:
    GeneralPasteboard& m_pasteboard;
    OwnPasteboardLedger& m_ownWrites;
};

} // namespace tulvo
