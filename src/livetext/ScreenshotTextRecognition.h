#pragma once

// The text of a captured image: the Live Text analysis (text and codes) of a screenshot, the QR codes
// in it, and one plain text joining what was read with the QR codes' payloads. The text-capture mode
// of the selection overlay and pinned images take their text from here.
//
// Every recognition runs on the background executor; each answer comes back on the main thread
// through the main queue, and only while the caller's lifetime lasts. Nothing reports an error: an
// unsupported analysis, a failed read or an image without text all come back as "nothing".
//
// QR codes are read by the code detector on their own, so they are found even where text recognition
// is missing (the optional module is not installed). Boxes are unit rectangles of the image with the
// origin at its lower left, as the code detector and the Live Text overlay use them.

#include "livetext/ImageAnalysis.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Lifetime;
class LiveTextImageSupport;
class MainQueue;

class ScreenshotTextRecognition {
public:
    struct RecognizedQRCode {
        // The decoded text of the code.
        QString payload;
        // Unit coordinates of the image, origin at the lower left.
        QRectF normalizedBox;

        bool operator==(const RecognizedQRCode&) const = default;
    };

    // `support` says whether Live Text can analyse images and holds its engine; `codes` reads the
    // codes of an image (null: no QR codes are ever found). `executor` must outlive this object.
    ScreenshotTextRecognition(std::shared_ptr<const LiveTextImageSupport> support,
                              std::shared_ptr<CodeDetecting> codes, std::shared_ptr<MainQueue> mainQueue,
                              BackgroundExecutor& executor);

    // Whether images can be analysed for text. The first question loads the text recognition.
    bool isSupported() const;

    // The Live Text analysis of `image` (text and codes), or nothing when analysis is unsupported or
    // the image cannot be analysed.
    void analysis(QImage image, const Lifetime& owner,
                  std::function<void(std::optional<ImageAnalysis>)> done) const;

    // The QR codes of `image` in the order the detector finds them; other symbologies are left out.
    void qrCodes(QImage image, const Lifetime& owner,
                 std::function<void(std::vector<RecognizedQRCode>)> done) const;
    // The payloads of qrCodes(), in the same order.
    void qrPayloads(QImage image, const Lifetime& owner, std::function<void(QStringList)> done) const;

    // The transcript and the payloads as one text: the trimmed transcript first, then each trimmed
    // payload that is not empty, not already listed and not already part of the transcript, one per
    // line. Pure; callable anywhere.
    static QString mergedText(const QString& transcript, const QStringList& qrPayloads);

    // The merged text of `analysis`'s transcript (none: empty) and the image's QR payloads, which are
    // read in every case; nothing when that text is empty.
    void plainText(QImage image, std::optional<ImageAnalysis> analysis, const Lifetime& owner,
                   std::function<void(std::optional<QString>)> done) const;
    // analysis() and then plainText() with its result. Once `stop` is requested the recognition ends
    // soon and the answer is nothing; the codes are then not read.
    void capturePlainText(QImage image, const Lifetime& owner,
                          std::function<void(std::optional<QString>)> done, std::stop_token stop = {}) const;

    // The recognised lines of an analysis, one per line in reading order (codes are not part of it).
    static QString transcript(const ImageAnalysis& analysis);
    // The QR codes among detected codes, in their order; codes without text are skipped.
    static std::vector<RecognizedQRCode> qrCodesAmong(const std::vector<DetectedCode>& codes);

private:
    std::shared_ptr<const LiveTextImageSupport> m_support;
    std::shared_ptr<CodeDetecting> m_codes;
    std::shared_ptr<MainQueue> m_mainQueue;
    BackgroundExecutor& m_executor;
};

} // namespace tulvo
