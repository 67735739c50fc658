#pragma once

// The seam through which the capture side hands finished captures to the clipboard history: still
// images as PNG bytes, recordings and other media as files. The sink stores the capture, puts it on
// the clipboard when asked, and reports what it did through onDelivered.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace tulvo {

class GeneralPasteboard;
class OwnPasteboardLedger;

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
    // A finished screenshot that also goes to the clipboard.
    void deliver(const QByteArray& png) { deliver(png, true); }

protected:
    // Both put the capture on the general clipboard as content already in the history (the clipboard
    // monitor therefore skips it), stamped with this application as its source. True when the
    // clipboard took the write: a delivery says it copied only then.
    bool writePNGToPasteboard(const QByteArray& png);
    bool writeFileToPasteboard(const QUrl& file);

    GeneralPasteboard& pasteboard() const { return m_pasteboard; }

private:
    GeneralPasteboard& m_pasteboard;
    OwnPasteboardLedger& m_ownWrites;
};

} // namespace tulvo
