#pragma once

// The capture side of the capture cards: after each delivery of the output sink it builds the card
// for the capture (its picture, caption and follow-up actions), shows it through the card
// controller, and, for a screenshot with text in it, adds the copy-text and translate actions a
// moment later. The capture coordinator owns one and hands it every delivery.
//
// Main thread only; text recognition runs on the background executor.

#include "capture/CaptureCardController.h"
#include "capture/CaptureCardItem.h"
#include "capture/CaptureOutputSink.h"
#include "core/Features.h"
#include "core/Lifetime.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class FileWorkspace;
class GeneralPasteboard;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class SettingsService;
class TextRecognizing;

// A pin a card asks for: an image payload and where it should appear.
struct CaptureCardPin {
    QImage image;
    // Always PNG bytes (empty only when the image cannot be encoded), recorded as `pasteboardType`.
    QByteArray data;
    QString pasteboardType;
    QString title;
    // The file the pin shows, when it comes from one; otherwise it holds its bytes itself.
    std::optional<QString> sourceFile;
    // A video pin plays this movie.
    std::optional<QString> videoPath;
    std::optional<QSizeF> displayPointSize;
    std::optional<QRectF> preferredFrame;
};

// The PNG of a fresh capture before its drop shadow, and its scale (pixels per logical pixel).
struct CaptureCardUndecorated {
    QByteArray png;
    double scale = 1;
};

// The last audio-only recording that finished.
struct CaptureCardFinishedAudio {
    QUrl url;
    std::vector<float> waveform;
    double duration = 0;
};

// What the card actions ask of the rest of the capture side.
class CaptureCardRequests {
public:
    virtual ~CaptureCardRequests() = default;

    // Opens the annotation editor on the image (asked only with Feature::annotation).
    virtual void annotate(const QImage& image, double scale, bool translating, bool freshCapture) = 0;
    // Opens a pin (asked only with Feature::pinning).
    virtual void pin(const CaptureCardPin& pin) = 0;
    // The capture before decoration, while it is still remembered for these (decorated) bytes.
    virtual std::optional<CaptureCardUndecorated> undecoratedCapture(const QByteArray& png) const = 0;
    // Moves the file to the desktop's trash, asking first unless the user turned that off; the
    // completion tells, on the main thread, whether it was moved.
    virtual void trash(const QUrl& file, std::function<void(bool moved)> completion) = 0;
    // A short confirmation near the pointer.
    virtual void showToast(const QString& text, double seconds) = 0;
    // Whether a translation engine can be used now.
    virtual bool isTranslationAvailable() const = 0;
    // The last finished audio-only recording, if any.
    virtual std::optional<CaptureCardFinishedAudio> lastFinishedAudio() const = 0;
    // The first frame of a movie as PNG, at most `maxPixel` on its longer side.
    virtual std::optional<QByteArray> videoFirstFramePNG(const QString& path, int maxPixel) = 0;

protected:
    CaptureCardRequests() = default;
    CaptureCardRequests(const CaptureCardRequests&) = default;
    CaptureCardRequests& operator=(const CaptureCardRequests&) = default;
};

class CaptureCardItems {
public:
    // Larger screenshots are not searched for text.
    static constexpr std::int64_t ocrPixelCeiling = 30'000'000;
    // The longer side of a video card's still.
    static constexpr int videoThumbnailMaxPixel = 512;
    // How long the card's confirmations show.
    static constexpr double toastSeconds = 1.6;

    // Everything given must outlive this object.
    struct Deps {
        CaptureCardController& cards;
        std::shared_ptr<CaptureCardDesktop> desktop;
        SettingsService& settings;
        CaptureCardRequests& requests;
        GeneralPasteboard& pasteboard;
        OwnPasteboardLedger& ownWrites;
        FileWorkspace& files;
        std::shared_ptr<TextRecognizing> recognizer;
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        const Localizer& texts;
        // The follow-up features this program answers: edit (and translate) need annotation, pin
        // needs pinning. A card never offers an action nothing answers.
        FeatureSet features{Feature::annotation, Feature::pinning};
    };

    explicit CaptureCardItems(Deps deps);
    ~CaptureCardItems();
    CaptureCardItems(const CaptureCardItems&) = delete;
    CaptureCardItems& operator=(const CaptureCardItems&) = delete;

    // Shows the delivery's card when cards are on; the sink's onDelivered.
    void presentCaptureCard(const CaptureDelivery& delivery);

    // Whether an image of this many pixels is worth searching for text.
    static bool isWorthRecognizing(QSize pixelSize);
    static bool isWorthRecognizing(const QImage& image);

    // The card of a delivery; none when it has no picture to show. `dismiss` closes the card.
    std::optional<CaptureCardItem> makeCardItem(const CaptureDelivery& delivery,
                                                std::function<void()> dismiss);
    // The card of an audio-only recording.
    CaptureCardItem makeAudioCardItem(const QUrl& url, std::function<void()> dismiss);
    // The first screen the capture's rectangle touches; none without a rectangle or such a screen.
    std::optional<CaptureCardScreen> screenForCard(const CaptureDelivery& delivery) const;

private:
    void recognizeTextForCard(const QByteArray& png, const CaptureCardItem& item,
                              const CaptureCardHandle& handle);
    void pinFromCard(const QImage& image, const std::optional<QByteArray>& png,
                     const std::optional<QUrl>& fileURL, bool isVideo, const std::optional<QRectF>& rect);
    // The confirmation of a copy: only a write that went through counts as copied.
    void confirmCopy(bool wrote, const QString& copiedKey);
    void reveal(const QUrl& file);
    void open(const QUrl& file);
    void remove(const QUrl& file, const std::function<void()>& dismiss);

    Deps m_deps;
    Lifetime m_lifetime;
};

} // namespace tulvo
