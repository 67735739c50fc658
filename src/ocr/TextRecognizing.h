#pragma once

// Reading the text in an image. Implementations are safe to call from any thread and are called off
// the main thread: a recognition takes a while.

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

// The outcome of reading the text of one image: the text found (possibly empty), or a failure.
struct OCROutcome {
    enum class Kind { recognized, failed };

    Kind kind = Kind::failed;
    // With `recognized`.
    QString text;

    static OCROutcome recognized(QString text) { return {Kind::recognized, std::move(text)}; }
    static OCROutcome failed() { return {}; }

    bool operator==(const OCROutcome&) const = default;
};

// One line of recognised text.
struct RecognizedLine {
    QString text;
    // In unit coordinates of the image, origin at the lower left.
    QRectF normalizedBox;
    float confidence = 0;

    // Exact comparison of the texts, the standardized boxes and the confidences (QRectF's own
    // comparison is approximate, which no hash can agree with).
    bool operator==(const RecognizedLine& other) const
    {
        const QRectF a = normalizedBox.normalized();
        const QRectF b = other.normalizedBox.normalized();
        return text == other.text && a.x() == b.x() && a.y() == b.y() && a.width() == b.width() &&
               a.height() == b.height() && confidence == other.confidence;
    }
};

// Over the text, the standardized box and the confidence; a coordinate of -0 hashes as 0.
inline size_t qHash(const RecognizedLine& line, size_t seed = 0) noexcept
{
    const QRectF box = line.normalizedBox.normalized();
    // -0 and 0 are equal, so they must hash alike.
    const auto plain = [](double value) { return value == 0 ? 0.0 : value; };
    QtPrivate::QHashCombine combine;
    seed = combine(seed, line.text);
    seed = combine(seed, plain(box.x()));
    seed = combine(seed, plain(box.y()));
    seed = combine(seed, plain(box.width()));
    seed = combine(seed, plain(box.height()));
    return combine(seed, line.confidence == 0 ? 0.0f : line.confidence);
}

// A clip's own picture, as everyone who reads it names it: the clip's content hash and the picture's
// full pixel size. A recognition of it is shared by the history's text and Live Text.
struct RecognitionKey {
    QString contentHash;
    QSize pixelSize;

    bool operator==(const RecognitionKey&) const = default;
};

// What comes with one recognition besides the image.
struct RecognitionRequest {
    // The clip's picture the image shows, when it shows one: what was read of it before is used, and
    // what is read now is kept for the next reader. None: the image is read for this caller alone.
    // For encoded bytes the picture's size is the size they decode to.
    std::optional<RecognitionKey> picture;
    // Once requested, the recognition ends soon and gives nothing.
    std::stop_token stop;
};

class TextRecognizing {
public:
    virtual ~TextRecognizing() = default;

    // The text of encoded image bytes (PNG, JPEG, ...).
    virtual OCROutcome recognizeText(const QByteArray& imageData, const RecognitionRequest& request) = 0;
    // The lines of a bitmap, in reading order.
    virtual std::vector<RecognizedLine> recognizeLines(const QImage& image,
                                                       const RecognitionRequest& request) = 0;

    // The same for an image read once, for its caller alone, to its end.
    OCROutcome recognizeText(const QByteArray& imageData) { return recognizeText(imageData, {}); }
    std::vector<RecognizedLine> recognizeLines(const QImage& image) { return recognizeLines(image, {}); }
    // Whether recognition can run now; asking may load the engine.
    virtual bool isAvailable() const = 0;

protected:
    TextRecognizing() = default;
    TextRecognizing(const TextRecognizing&) = default;
    TextRecognizing& operator=(const TextRecognizing&) = default;
};

} // namespace tulvo
