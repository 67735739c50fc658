#pragma once

// Reading the text in an image. Implementations are safe to call from any thread and are called off
// the main thread: a recognition takes a while.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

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

    bool operator==(const RecognizedLine&) const = default;
};

class TextRecognizing {
public:
    virtual ~TextRecognizing() = default;

    // The text of encoded image bytes (PNG, JPEG, ...).
    virtual OCROutcome recognizeText(const QByteArray& imageData) = 0;
    // The lines of a bitmap, in reading order.
    virtual std::vector<RecognizedLine> recognizeLines(const QImage& image) = 0;
    // Whether recognition can run now; asking may load the engine.
    virtual bool isAvailable() const = 0;

protected:
    TextRecognizing() = default;
    TextRecognizing(const TextRecognizing&) = default;
    TextRecognizing& operator=(const TextRecognizing&) = default;
};

} // namespace tulvo
