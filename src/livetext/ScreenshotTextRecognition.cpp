#include "livetext/ScreenshotTextRecognition.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "livetext/LiveTextImageSupport.h"

#include <utility>

namespace tulvo {

namespace screenshot_text_recognition_detail {

// The symbology name the code detectors give QR codes.
constexpr auto kQRCodeFormat = u"QRCode";

std::vector<ScreenshotTextRecognition::RecognizedQRCode> detectQRCodes(CodeDetecting* codes,
                                                                       const QImage& image)
{
    if (!codes || image.isNull()) return {};
    return ScreenshotTextRecognition::qrCodesAmong(codes->detectCodes(image));
}

QStringList payloadsOf(const std::vector<ScreenshotTextRecognition::RecognizedQRCode>& codes)
{
    QStringList payloads;
    payloads.reserve(static_cast<qsizetype>(codes.size()));
    for (const auto& code : codes)
        payloads.append(code.payload);
    return payloads;
}

} // namespace screenshot_text_recognition_detail

ScreenshotTextRecognition::ScreenshotTextRecognition(std::shared_ptr<const LiveTextImageSupport> support,
                                                     std::shared_ptr<CodeDetecting> codes,
                                                     std::shared_ptr<MainQueue> mainQueue,
                                                     BackgroundExecutor& executor)
    : m_support(std::move(support)), m_codes(std::move(codes)), m_mainQueue(std::move(mainQueue)),
      m_executor(executor)
{
}

bool ScreenshotTextRecognition::isSupported() const
{
    return m_support && m_support->isSupported();
}

void ScreenshotTextRecognition::analysis(QImage image, const Lifetime& owner,
                                         std::function<void(std::optional<ImageAnalysis>)> done) const
{
    // The background work holds what it uses; only the answer is tied to the caller.
    auto answer = onMainThread<std::optional<ImageAnalysis>>(m_mainQueue, owner, std::move(done));
    m_executor.post([support = m_support, image = std::move(image), answer = std::move(answer)] {
        // Asking for the engine may load the text recognition: done here, off the main thread.
        const auto engine = support ? support->engine() : nullptr;
        answer(engine ? engine->analyze(image) : std::nullopt);
    });
}

void ScreenshotTextRecognition::qrCodes(QImage image, const Lifetime& owner,
                                        std::function<void(std::vector<RecognizedQRCode>)> done) const
{
    auto answer = onMainThread<std::vector<RecognizedQRCode>>(m_mainQueue, owner, std::move(done));
    m_executor.post([codes = m_codes, image = std::move(image), answer = std::move(answer)] {
        answer(screenshot_text_recognition_detail::detectQRCodes(codes.get(), image));
    });
}

void ScreenshotTextRecognition::qrPayloads(QImage image, const Lifetime& owner,
                                           std::function<void(QStringList)> done) const
{
    auto answer = onMainThread<QStringList>(m_mainQueue, owner, std::move(done));
    m_executor.post([codes = m_codes, image = std::move(image), answer = std::move(answer)] {
        answer(screenshot_text_recognition_detail::payloadsOf(
            screenshot_text_recognition_detail::detectQRCodes(codes.get(), image)));
    });
}

QString ScreenshotTextRecognition::mergedText(const QString& transcript, const QStringList& qrPayloads)
{
    const QString text = transcript.trimmed();
    QStringList parts;
    if (!text.isEmpty()) parts.append(text);
    for (const QString& payload : qrPayloads) {
        const QString trimmed = payload.trimmed();
        // A code whose text the image already shows, or one found twice, adds nothing.
        if (trimmed.isEmpty() || parts.contains(trimmed) || text.contains(trimmed)) continue;
        parts.append(trimmed);
    }
    return parts.join(u'\n');
}

void ScreenshotTextRecognition::plainText(QImage image, std::optional<ImageAnalysis> analysis,
                                          const Lifetime& owner,
                                          std::function<void(std::optional<QString>)> done) const
{
    auto answer = onMainThread<std::optional<QString>>(m_mainQueue, owner, std::move(done));
    const QString lines = analysis ? transcript(*analysis) : QString();
    m_executor.post([codes = m_codes, image = std::move(image), lines, answer = std::move(answer)] {
        const QString text =
            mergedText(lines, screenshot_text_recognition_detail::payloadsOf(
                                  screenshot_text_recognition_detail::detectQRCodes(codes.get(), image)));
        answer(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
}

void ScreenshotTextRecognition::capturePlainText(QImage image, const Lifetime& owner,
                                                 std::function<void(std::optional<QString>)> done,
                                                 std::stop_token stop) const
{
    auto answer = onMainThread<std::optional<QString>>(m_mainQueue, owner, std::move(done));
    m_executor.post([support = m_support, codes = m_codes, image = std::move(image),
                     answer = std::move(answer), stop = std::move(stop)] {
        // A reading given up wants no answer; skipping what is left frees the thread for the next one.
        if (stop.stop_requested()) {
            answer(std::nullopt);
            return;
        }
        const auto engine = support ? support->engine() : nullptr;
        const std::optional<ImageAnalysis> analysis =
            engine ? engine->analyze(image, std::nullopt, stop) : std::nullopt;
        if (stop.stop_requested()) {
            answer(std::nullopt);
            return;
        }
        const QString lines = analysis ? transcript(*analysis) : QString();
        const QString text =
            mergedText(lines, screenshot_text_recognition_detail::payloadsOf(
                                  screenshot_text_recognition_detail::detectQRCodes(codes.get(), image)));
        answer(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
}

QString ScreenshotTextRecognition::transcript(const ImageAnalysis& analysis)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(analysis.lines.size()));
    for (const RecognizedLine& line : analysis.lines)
        lines.append(line.text);
    return lines.join(u'\n');
}

std::vector<ScreenshotTextRecognition::RecognizedQRCode>
ScreenshotTextRecognition::qrCodesAmong(const std::vector<DetectedCode>& codes)
{
    std::vector<RecognizedQRCode> found;
    for (const DetectedCode& code : codes) {
        if (code.format != screenshot_text_recognition_detail::kQRCodeFormat || code.text.isEmpty()) continue;
        found.push_back({code.text, code.normalizedBox});
    }
    return found;
}

} // namespace tulvo
