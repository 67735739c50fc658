#include "ocr/TextRecognizer.h"

#include "core/Clock.h"
#include "media/BoundedImageDecoder.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TranslationDiagnostics.h"
#include "platform/OCREngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

OCROutcome TextRecognizer::recognizeText(const QByteArray& imageData)
{
    const QStringList languages = engineLanguages();
    if (languages.isEmpty()) return OCROutcome::failed();
    // Read at its own size, within the decoder's pixel and memory limits.
    const std::expected<DecodedImage, ImageDecodeError> decoded =
        BoundedImageDecoder::decode(imageData, ImageDecodeLimits{});
    if (!decoded) return OCROutcome::failed();
    const QImage& image = decoded->image;
    const auto lines = m_engine->recognize(image, languages);
    if (!lines) return OCROutcome::failed();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines->size()));
    for (const OCREngineLine& line : *lines)
        texts.append(line.text);
    return OCROutcome::recognized(texts.join(u'\n'));
}

std::vector<RecognizedLine> TextRecognizer::recognizeLines(const QImage& image)
{
    const Clock& clock = *m_clock;
    const double queuedAt = clock.uptime();
    const qsizetype languageCount = languagesInForce().size();
    const QStringList languages = engineLanguages();

    const double startedAt = clock.uptime();
    std::vector<RecognizedLine> lines;
    if (!languages.isEmpty() && !image.isNull()) {
        if (auto read = m_engine->recognize(image, languages)) {
            lines.reserve(read->size());
            for (const OCREngineLine& line : *read) {
                lines.push_back(RecognizedLine{line.text, normalizedBox(line.box, image.size()),
                                               text_recognizer_detail::unitConfidence(line.confidence)});
            }
        }
    }
    const double endedAt = clock.uptime();

    char message[256];
    std::snprintf(
        message, sizeof message,
        "Tesseract recognizeLines: queued %.0fms + perform %.0fms (%dx%d, %d language(s), %d line(s))",
        (startedAt - queuedAt) * 1000.0, (endedAt - startedAt) * 1000.0, image.width(), image.height(),
        static_cast<int>(languageCount), static_cast<int>(lines.size()));
    const QString line = QStringLiteral("note  ") + QString::fromUtf8(message);
    if (m_environment.diagnosticsFolder.isEmpty())
        TranslationDiagnostics::write(line);
    else
        TranslationDiagnostics::write(line, m_environment.diagnosticsFolder, clock);
    return lines;
}

} // namespace tulvo
