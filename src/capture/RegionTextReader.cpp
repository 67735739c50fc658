#include "capture/RegionTextReader.h"

#include "capture/CaptureCardEscapeWatcher.h"
#include "core/MainQueue.h"
#include "livetext/ScreenshotTextRecognition.h"

#include <utility>

namespace tulvo {

RegionTextReader::RegionTextReader(Deps deps) : m_deps(std::move(deps)) {}

RegionTextReader::~RegionTextReader()
{
    m_lifetime.end();
    m_stop.request_stop();
    if (m_deps.escape) m_deps.escape->stop();
}

void RegionTextReader::read(const QImage& image, Done done)
{
    cancel();
    const std::uint64_t reading = ++m_reading;
    m_done = std::move(done);
    if (!m_deps.recognition || image.isNull()) {
        // Told from the main queue like every other outcome.
        const QString reason = m_deps.recognition ? QStringLiteral("the region has no picture")
                                                  : QStringLiteral("text recognition is not available");
        m_deps.mainQueue->async(m_lifetime, [this, reading, reason] {
            if (reading != m_reading || !m_done) return;
            if (m_deps.log) m_deps.log(QStringLiteral("text capture: %1; no text copied").arg(reason));
            end(m_deps.recognition ? Outcome::noText : Outcome::unavailable);
        });
        return;
    }
    if (m_deps.escape) m_deps.escape->start(m_lifetime.bind([this] { cancel(); }));
    m_deadline = m_deps.mainQueue->after(kTimeLimitSeconds, m_lifetime, [this, reading] {
        if (reading != m_reading || !m_done) return;
        if (m_deps.log)
            m_deps.log(
                QStringLiteral("text capture: recognition took longer than %1 s; given up, no text copied")
                    .arg(kTimeLimitSeconds));
        end(Outcome::timedOut);
    });
    m_stop = std::stop_source();
    m_deps.recognition->capturePlainText(
        image, m_lifetime, [this, reading](const std::optional<QString>& text) { answered(reading, text); },
        m_stop.get_token());
}

bool RegionTextReader::cancel()
{
    if (!m_done) return false;
    end(Outcome::cancelled);
    return true;
}

void RegionTextReader::answered(std::uint64_t reading, const std::optional<QString>& text)
{
    // A reading given up (cancelled, timed out, replaced) has reported already.
    if (reading != m_reading || !m_done) return;
    if (!text) {
        // The engine's availability was settled by the reading itself, so asking costs nothing now.
        if (m_deps.recognition->isSupported()) {
            end(Outcome::noText);
            return;
        }
        if (m_deps.log)
            m_deps.log(QStringLiteral("text capture: text recognition is not available; no text copied"));
        end(Outcome::unavailable);
        return;
    }
    if (!m_deps.copyText || !m_deps.copyText(*text)) {
        if (m_deps.log) m_deps.log(QStringLiteral("text capture: the clipboard did not take the text"));
        end(Outcome::notCopied, *text);
        return;
    }
    end(Outcome::copied, *text);
}

void RegionTextReader::end(Outcome outcome, const QString& text)
{
    m_deadline.cancel();
    // Whatever ended the reading, its recognition has nothing more to give.
    m_stop.request_stop();
    if (m_deps.escape) m_deps.escape->stop();
    // The caller may start the next reading from inside its report.
    const Done done = std::exchange(m_done, nullptr);
    if (done) done(outcome, text);
}

} // namespace tulvo
