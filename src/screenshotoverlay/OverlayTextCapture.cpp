#include "screenshotoverlay/OverlayTextCapture.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

namespace tulvo {

OverlayTextCapture::OverlayTextCapture(OverlayServices services) : m_services(std::move(services)) {}

bool OverlayTextCapture::start(const QImage& image, ScreenshotOverlay::Callbacks callbacks, Log log)
{
    if (m_started) return false;
    m_started = true;
    m_callbacks = std::move(callbacks);
    m_log = std::move(log);

    if (!m_services.mainQueue) {
        fail(QStringLiteral("the overlay has no main queue"));
        return true;
    }
    const QString unusable = !m_services.recognizer || !m_services.executor
                                 ? QStringLiteral("text recognition is not available")
                             : !m_services.desktop ? QStringLiteral("the clipboard cannot be reached")
                             : image.isNull()      ? QStringLiteral("the region has no picture")
                                                   : QString();
    if (!unusable.isEmpty()) {
        m_services.mainQueue->async(m_lifetime, [this, unusable] { fail(unusable); });
        return true;
    }
    // Only the way back touches this object, and only while it lasts.
    auto done = m_lifetime.bind([this](const OCROutcome& outcome) { finish(outcome); });
    // The recognition may take a while: it holds what it reads, so closing the overlay meanwhile
    // does not wait for it.
    m_services.executor->post(
        [image, recognizer = m_services.recognizer, mainQueue = m_services.mainQueue, done]() mutable {
            QByteArray png;
            QBuffer buffer(&png);
            const bool encoded = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
            const OCROutcome outcome = encoded ? recognizer->recognizeText(png) : OCROutcome::failed();
            mainQueue->async([done = std::move(done), outcome]() mutable { done(outcome); });
        });
    return true;
}

void OverlayTextCapture::finish(const OCROutcome& outcome)
{
    if (outcome.kind == OCROutcome::Kind::failed) {
        fail(QStringLiteral("the text could not be recognized"));
        return;
    }
    const QString text = outcome.text.trimmed();
    // The owner usually closes the overlay, and with it this object, from inside the callback.
    const ScreenshotOverlay::Callbacks callbacks = m_callbacks;
    if (!text.isEmpty() && !m_services.desktop->copyText(text)) {
        if (m_log) m_log(QStringLiteral("text capture: the clipboard did not take the text; capture cancelled"));
        m_services.desktop->beep();
        if (callbacks.onFinish) callbacks.onFinish(AnnotationResult::cancelled(), std::nullopt);
        return;
    }
    if (callbacks.onTextCaptured) callbacks.onTextCaptured(text);
}

void OverlayTextCapture::fail(const QString& reason)
{
    if (m_log) m_log(QStringLiteral("text capture: %1; no text copied").arg(reason));
    if (m_services.desktop) m_services.desktop->beep();
    const auto onTextCaptured = m_callbacks.onTextCaptured;
    if (onTextCaptured) onTextCaptured(QString());
}

} // namespace tulvo
