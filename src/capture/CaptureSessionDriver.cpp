#include "capture/CaptureSessionDriver.h"

#include "capture/CaptureChrome.h"
#include "capture/CaptureFeedback.h"
#include "core/MainQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "localization/Localizer.h"

#include <functional>
#include <memory>
#include <utility>

namespace tulvo {

namespace {

const QString kBusyKey = QStringLiteral("screenshot.busy");

// Runs the grab unless it ran already.
void runOnce(const std::shared_ptr<std::function<void()>>& grab)
{
    if (*grab) std::exchange(*grab, nullptr)();
}

} // namespace

CaptureSessionDriver::CaptureSessionDriver(Deps deps) : m_deps(std::move(deps)) {}

CaptureSessionDriver::~CaptureSessionDriver()
{
    m_lifetime.end();
    if (m_session.isChromeHidden()) m_deps.chrome.showAfterCapture();
}

bool CaptureSessionDriver::apply(const CaptureSession::Step& step)
{
    switch (step.chrome) {
    case CaptureSession::Chrome::keep: break;
    case CaptureSession::Chrome::hide: return m_deps.chrome.hideForCapture();
    case CaptureSession::Chrome::show: m_deps.chrome.showAfterCapture(); break;
    }
    return false;
}

bool CaptureSessionDriver::start(CaptureSession::Kind kind, CaptureSession::Source source)
{
    if (m_session.start(kind, source).taken) return true;
    answerBusy(QStringLiteral("capture"));
    return false;
}

void CaptureSessionDriver::answerBusy(const QString& what)
{
    m_deps.diagnostics.write(what + QStringLiteral(" refused: a session is running"));
    m_deps.feedback.showToast(m_deps.texts.text(kBusyKey), kBusyToastSeconds);
}

bool CaptureSessionDriver::grab(std::function<void()> grab)
{
    const CaptureSession::Step step = m_session.beginGrab();
    if (!step.taken) return false;
    const bool settling = apply(step);
    if (!grab) return true;
    if (!settling) {
        grab();
        return true;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(grab));
    m_deps.mainQueue->after(kChromeSettleSeconds, m_lifetime, [once] { runOnce(once); });
    m_deps.mainQueue->after(kOffScreenPollSeconds, m_lifetime, [this, once] { grabOnceOffScreen(once); });
    return true;
}

void CaptureSessionDriver::grabOnceOffScreen(std::shared_ptr<std::function<void()>> grab)
{
    if (!*grab) return;
    if (!m_deps.chrome.isOffScreen()) {
        m_deps.mainQueue->after(kOffScreenPollSeconds, m_lifetime,
                                [this, grab] { grabOnceOffScreen(grab); });
        return;
    }
    m_deps.mainQueue->after(kRepaintSeconds, m_lifetime, [grab] { runOnce(grab); });
}

bool CaptureSessionDriver::take(CaptureSession::Step (CaptureSession::*operation)())
{
    const CaptureSession::Step step = (m_session.*operation)();
    apply(step);
    return step.taken;
}

bool CaptureSessionDriver::grabbed()
{
    return take(&CaptureSession::endGrab);
}

bool CaptureSessionDriver::record()
{
    return take(&CaptureSession::record);
}

bool CaptureSessionDriver::countDown()
{
    return take(&CaptureSession::countDown);
}

bool CaptureSessionDriver::launch()
{
    return take(&CaptureSession::launch);
}

bool CaptureSessionDriver::pause()
{
    return take(&CaptureSession::pause);
}

bool CaptureSessionDriver::resume()
{
    return take(&CaptureSession::resume);
}

bool CaptureSessionDriver::finish()
{
    return take(&CaptureSession::finish);
}

bool CaptureSessionDriver::stop()
{
    return take(&CaptureSession::stop);
}

bool CaptureSessionDriver::complete()
{
    return take(&CaptureSession::complete);
}

bool CaptureSessionDriver::cancel()
{
    return take(&CaptureSession::cancel);
}

} // namespace tulvo
