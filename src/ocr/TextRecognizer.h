#pragma once

// The program's text recognition: the whole text of an encoded image, or the lines of a bitmap with
// their boxes, read by the recognition engine in the languages in force. The languages are the
// recognizer's own list when it was given one, else the settings' list as it stands at each call
// (RecognitionLanguages); languages the engine has no data for are dropped.
//
// A request that names a clip's picture reads it through the picture cache, when there is one: a
// picture read before (or being read now) by anyone is not read again. An image smaller than the
// picture it names (a reduced display copy) takes what the picture's own reading found (waiting for
// one under way); when there is none the copy is read and kept under the copy's own size, so that
// showing it again reads nothing, but it never stands for the picture: text read from a reduced copy
// is worth less than the picture's own.
//
// Holds no mutable state of its own: calls may come from any thread and may overlap. They block while
// the engine works, so callers make them off the main thread.

#include "ocr/TextRecognizing.h"
#include "platform/OCREngine.h"

#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class Clock;
class OCREngine;
class RecognitionCache;
class RecognitionLanguages;

// Where the recognizer reads the settings' languages; without them the default languages are in
// force.
struct TextRecognizerEnvironment {
    std::shared_ptr<const RecognitionLanguages> languages;
    // The translation log's folder; empty for the launch log's folder.
    QString diagnosticsFolder;
    // The lines read of clips' pictures, shared by every reader; none: each request reads its image.
    std::shared_ptr<RecognitionCache> pictures;
};

class TextRecognizer final : public TextRecognizing {
public:
    // Times its recognitions on `clock` (not null).
    TextRecognizer(std::shared_ptr<OCREngine> engine, std::shared_ptr<const Clock> clock,
                   std::optional<QStringList> recognitionLanguages = std::nullopt,
                   TextRecognizerEnvironment environment = {});

    using TextRecognizing::recognizeLines;
    using TextRecognizing::recognizeText;

    // `recognized` with the lines joined by "\n" (an image without text gives an empty text);
    // `failed` when the bytes are no image, no language in force is installed, the engine fails or
    // the request is stopped.
    OCROutcome recognizeText(const QByteArray& imageData, const RecognitionRequest& request) override;
    // The lines with boxes in unit coordinates (origin at the lower left) and confidences from 0 to
    // 1; empty when nothing can be read. Writes one timing line to the translation log for every
    // image the engine reads.
    std::vector<RecognizedLine> recognizeLines(const QImage& image,
                                               const RecognitionRequest& request) override;

    // The language identifiers in force now.
    QStringList languagesInForce() const;
    // The engine names of the languages in force that are installed, in order without repeats.
    QStringList engineLanguages() const;
    // Whether recognition can run now: the engine answers and a language in force is installed.
    // While it cannot, callers should leave their work for later rather than record a failure.
    bool isAvailable() const override;
    // The languages the engine can recognise, for the settings page.
    QStringList supportedLanguages() const;

    const std::optional<QStringList>& recognitionLanguages() const { return m_recognitionLanguages; }

    // A box in pixels (origin top left) of an image of the given size, in unit coordinates with the
    // origin at the lower left, clipped to the image.
    static QRectF normalizedBox(const QRect& pixelBox, const QSize& imageSize);

private:
    using Lines = std::expected<std::vector<RecognizedLine>, OCREngineError>;

    // The lines of `image` by way of the picture cache where the request allows it; `engineRead`
    // reads the image when nothing kept will do.
    Lines read(const QImage& image, const QStringList& languages, const RecognitionRequest& request,
               const std::function<Lines()>& engineRead) const;
    // The engine's reading of `image`, in unit boxes.
    Lines readWithEngine(const QImage& image, const QStringList& languages,
                         const std::stop_token& stop) const;
    // One timing line in the translation log.
    void logLines(double queuedAt, double startedAt, double endedAt, QSize size, qsizetype languageCount,
                  int lineCount) const;

    std::shared_ptr<OCREngine> m_engine;
    std::shared_ptr<const Clock> m_clock;
    std::optional<QStringList> m_recognitionLanguages;
    TextRecognizerEnvironment m_environment;
};

} // namespace tulvo
