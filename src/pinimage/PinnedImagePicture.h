#pragma once

// The picture of an image pin, held as few times as it can be. A shown pin's window keeps what it
// shows in its own backing store (which Qt shares with the X server), so a pin at rest needs no
// decoded copy beside it: the decoded picture can be let go, keeping only the encoded bytes it came
// as, and decoded again when the pin needs it whole (painting anew, turning, Live Text, editing).
//
// Only bytes that give the very same pixels back let the decoded copy go: the first release decodes
// them in the background and compares. A picture without bytes (a video's first frame, a picture
// made in memory), or without a main queue and an executor, keeps its decoded copy.
//
// Decoding runs on the background executor; only a picture small enough to decode within a frame is
// decoded on the GUI thread, where it must be painted at once. GUI thread only.

#include "core/Lifetime.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class PinnedImagePicture {
public:
    // A screenshot-like PNG of two megapixels decodes in about 10 ms: no visible stall.
    static constexpr qint64 kSynchronousDecodePixels = 2'000'000;

    // A picture that keeps `decoded` for good.
    static std::shared_ptr<PinnedImagePicture> holding(const QImage& decoded);
    // `encoded` holds the bytes `decoded` came from (empty: none). Without `mainQueue` or `executor`
    // the decoded copy is kept. The executor must outlive the picture.
    PinnedImagePicture(QImage decoded, QByteArray encoded, std::shared_ptr<MainQueue> mainQueue,
                       BackgroundExecutor* executor);
    ~PinnedImagePicture();
    PinnedImagePicture(const PinnedImagePicture&) = delete;
    PinnedImagePicture& operator=(const PinnedImagePicture&) = delete;

    bool isNull() const { return m_size.isEmpty(); }
    // Known whether or not the picture is decoded now.
    QSize size() const { return m_size; }
    QSizeF deviceIndependentSize() const { return QSizeF(m_size) / m_devicePixelRatio; }
    // The decoded picture; null while it is let go.
    const QImage& image() const { return m_image; }
    bool isDecoded() const { return !m_image.isNull() || isNull(); }
    // Whether the decoded copy stays for good (no bytes, or bytes that do not give it back).
    bool keepsDecoded() const { return m_reproducible == false; }
    // The bytes of decoded pixels held now.
    qint64 decodedBytes() const { return m_image.sizeInBytes(); }

    // Runs `ready` (may be empty) on the GUI thread once the picture is decoded: at once when it is,
    // else after decoding it in the background. It keeps the decoded copy until the next release().
    void whenDecoded(std::function<void()> ready);
    // Decodes here and now a picture that is let go and small enough; whether it is decoded after.
    bool decodeIfSmall();
    // Lets the decoded copy go, keeping the bytes, unless a whenDecoded() or decodeIfSmall() asks for
    // it before the bytes have been checked.
    void release();

private:
    // The bytes decoded as the picture was held: its size, format and pixel ratio; null when they
    // do not decode to that size.
    static QImage decode(const QByteArray& encoded, QSize size, QImage::Format format, double ratio);
    void decoded(const QImage& image);
    void checked(bool reproducible);

    QImage m_image;
    const QByteArray m_encoded;
    const QSize m_size;
    const QImage::Format m_format;
    const double m_devicePixelRatio;
    const std::shared_ptr<MainQueue> m_mainQueue;
    BackgroundExecutor* const m_executor;
    // Whether the bytes give the same pixels back; unknown until the first release checks.
    std::optional<bool> m_reproducible;
    bool m_checking = false;
    bool m_decoding = false;
    // A release waits for the check.
    bool m_releaseWanted = false;
    std::vector<std::function<void()>> m_waiting;
    // Ends first: decoded pictures come back through it.
    Lifetime m_lifetime;
};

} // namespace tulvo
