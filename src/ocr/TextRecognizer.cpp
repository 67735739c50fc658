#include "ocr/TextRecognizer.h"

#include "core/Clock.h"
#include "media/BoundedImageDecoder.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/RecognitionCache.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TranslationDiagnostics.h"
#include "platform/OCREngine.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace tulvo {

namespace text_recognizer_detail {

float unitConfidence(float confidence)
{
    if (!(confidence > 0)) return 0; // NaN too
    return std::min(confidence, 1.0f);
}

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

QSize decodedSize(const QByteArray& imageData)
{
    QBuffer buffer;
    buffer.setData(imageData);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // A picture the decoder turns has another size than its header says: it is decoded to find out.
    if (ImageDecodeLimits{}.autoTransform && reader.transformation() != QImageIOHandler::TransformationNone)
        return {};
    return reader.size();
}

} // namespace text_recognizer_detail

TextRecognizer::TextRecognizer(std::shared_ptr<OCREngine> engine, std::shared_ptr<const Clock> clock,
                               std::optional<QStringList> recognitionLanguages,
                               TextRecognizerEnvironment environment)
    : m_engine(std::move(engine)), m_clock(std::move(clock)),
      m_recognitionLanguages(std::move(recognitionLanguages)), m_environment(std::move(environment))
{
}

QStringList TextRecognizer::languagesInForce() const
{
    if (m_recognitionLanguages) return *m_recognitionLanguages;
    return m_environment.languages ? m_environment.languages->current()
                                   : OCRLanguagePreference::defaultLanguages();
}

QStringList TextRecognizer::engineLanguages() const
{
    if (!m_engine) return {};
    const auto installed = m_engine->installedLanguages();
    if (!installed) return {};
    return OCRLanguagePreference::engineLanguages(languagesInForce(), *installed);
}

bool TextRecognizer::isAvailable() const
{
    return !engineLanguages().isEmpty();
}

QStringList TextRecognizer::supportedLanguages() const
{
    if (!m_engine) return OCRLanguagePreference::defaultLanguages();
    return OCRLanguagePreference::supported(*m_engine);
}

QRectF TextRecognizer::normalizedBox(const QRect& pixelBox, const QSize& imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0) return {};
    const double width = imageSize.width();
    const double height = imageSize.height();
    using text_recognizer_detail::clampUnit;
    const double left = clampUnit(pixelBox.x() / width);
    const double right = clampUnit((pixelBox.x() + pixelBox.width()) / width);
    // Pixel rows count down from the top; unit coordinates count up from the bottom.
    const double bottom = clampUnit((height - (pixelBox.y() + pixelBox.height())) / height);
    const double top = clampUnit((height - pixelBox.y()) / height);
    return QRectF(left, bottom, std::max(0.0, right - left), std::max(0.0, top - bottom));
}

TextRecognizer::Lines TextRecognizer::readWithEngine(const QImage& image, const QStringList& languages,
                                                     const std::stop_token& stop) const
{
    auto read = m_engine->recognize(image, languages, stop);
    if (!read) return std::unexpected(read.error());
    std::vector<RecognizedLine> lines;
    lines.reserve(read->size());
    for (const OCREngineLine& line : *read) {
        lines.push_back(RecognizedLine{line.text, normalizedBox(line.box, image.size()),
                                       text_recognizer_detail::unitConfidence(line.confidence)});
    }
    return lines;
}

TextRecognizer::Lines TextRecognizer::read(const QImage& image, const QStringList& languages,
                                           const RecognitionRequest& request,
                                           const std::function<Lines()>& engineRead) const
{
    RecognitionCache* pictures = m_environment.pictures.get();
    const std::optional<RecognitionKey>& picture = request.picture;
    if (!pictures || !picture || picture->contentHash.isEmpty() || picture->pixelSize.isEmpty())
        return engineRead();
    if (image.size() != picture->pixelSize) {
        if (auto kept = pictures->find(*picture, languages, request.stop)) return std::move(*kept);
        // The copy's own reading is kept under the copy's size: shown again, it is not read again, and
        // it never stands in for the picture's own reading.
        return pictures->lines(RecognitionKey{picture->contentHash, image.size()}, languages, engineRead,
                               request.stop);
    }
    return pictures->lines(*picture, languages, engineRead, request.stop);
}

OCROutcome TextRecognizer::recognizeText(const QByteArray& imageData, const RecognitionRequest& request)
{
    const QStringList languages = engineLanguages();
    if (languages.isEmpty()) return OCROutcome::failed();
    const auto joined = [](const std::vector<RecognizedLine>& lines) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(lines.size()));
        for (const RecognizedLine& line : lines)
            texts.append(line.text);
        return OCROutcome::recognized(texts.join(u'\n'));
    };
    // A picture read before, or being read now (a screenshot's card reads its pixels as the clip is
    // stored), is not decoded again: tens of megabytes for a large screenshot. Its size comes from
    // the header.
    if (RecognitionCache* pictures = m_environment.pictures.get();
        pictures && request.picture && !request.picture->contentHash.isEmpty()) {
        if (const QSize size = text_recognizer_detail::decodedSize(imageData); !size.isEmpty()) {
            RecognitionKey key = *request.picture;
            key.pixelSize = size;
            if (const auto kept = pictures->find(key, languages, request.stop)) return joined(*kept);
        }
    }
    // Read at its own size, within the decoder's pixel and memory limits.
    const std::expected<DecodedImage, ImageDecodeError> decoded =
        BoundedImageDecoder::decode(imageData, ImageDecodeLimits{});
    if (!decoded) return OCROutcome::failed();
    const QImage& image = decoded->image;
    // The bytes are the picture itself, at the size they decode to.
    RecognitionRequest own = request;
    if (own.picture) own.picture->pixelSize = image.size();
    const Lines lines =
        read(image, languages, own, [&] { return readWithEngine(image, languages, request.stop); });
    if (!lines) return OCROutcome::failed();
    return joined(*lines);
}

std::vector<RecognizedLine> TextRecognizer::recognizeLines(const QImage& image,
                                                           const RecognitionRequest& request)
{
    const Clock& clock = *m_clock;
    const double queuedAt = clock.uptime();
    const qsizetype languageCount = languagesInForce().size();
    const QStringList languages = engineLanguages();
    if (languages.isEmpty() || image.isNull()) {
        logLines(queuedAt, queuedAt, clock.uptime(), image.size(), languageCount, 0);
        return {};
    }

    // Timed only when the engine reads: a picture read before costs nothing worth logging.
    std::optional<std::pair<double, double>> performed;
    const auto engineRead = [&] {
        const double startedAt = clock.uptime();
        Lines lines = readWithEngine(image, languages, request.stop);
        performed = std::pair(startedAt, clock.uptime());
        return lines;
    };
    Lines lines = read(image, languages, request, engineRead);
    std::vector<RecognizedLine> found = lines ? std::move(*lines) : std::vector<RecognizedLine>{};
    if (performed)
        logLines(queuedAt, performed->first, performed->second, image.size(), languageCount,
                 static_cast<int>(found.size()));
    return found;
}

void TextRecognizer::logLines(double queuedAt, double startedAt, double endedAt, QSize size,
                              qsizetype languageCount, int lineCount) const
{
    char message[256];
    std::snprintf(
        message, sizeof message,
        "Tesseract recognizeLines: queued %.0fms + perform %.0fms (%dx%d, %d language(s), %d line(s))",
        (startedAt - queuedAt) * 1000.0, (endedAt - startedAt) * 1000.0, size.width(), size.height(),
        static_cast<int>(languageCount), lineCount);
    const QString line = QStringLiteral("note  ") + QString::fromUtf8(message);
    if (m_environment.diagnosticsFolder.isEmpty())
        TranslationDiagnostics::write(line);
    else
        TranslationDiagnostics::write(line, m_environment.diagnosticsFolder, *m_clock);
}

} // namespace tulvo
