#pragma once

// Reading the text of a picked region, for an overlay opened to capture text. The region's picture is
// recognized once, off the main thread; the text found goes to the clipboard as the program's own
// write derived from a capture, and then to the overlay's owner through onTextCaptured.
//
// Every way out is heard or seen, none passes for a copy that did not happen:
//  - text found and copied: onTextCaptured(text) (the owner tells the user it was copied);
//  - no text in the region: onTextCaptured("") (the owner tells the user nothing was found);
//  - no recognizer, or the recognition failed: a beep, a log line, then onTextCaptured("");
//  - the clipboard refused the text: a beep, a log line, then onFinish(cancelled), since reporting
//    the text would claim a copy.
// The outcome always comes from the main queue, never from inside start(). A capture runs at most
// once per object: a second start() does nothing. Once the object is gone (its overlay closed),
// nothing is copied and nothing is reported.
//
// Main thread only; the recognition itself runs on the services' executor.

#include "capture/ScreenshotOverlay.h"
#include "core/Lifetime.h"
#include "ocr/TextRecognizing.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QImage>
#include <QString>

#include <functional>

namespace tulvo {

class OverlayTextCapture {
public:
    using Log = std::function<void(const QString& line)>;

    explicit OverlayTextCapture(OverlayServices services);

    OverlayTextCapture(const OverlayTextCapture&) = delete;
    OverlayTextCapture& operator=(const OverlayTextCapture&) = delete;

    // Starts reading `image` (the region's picture, device pixels) and reports through `callbacks`
    // (onTextCaptured, and onFinish when the clipboard refuses the text); `log` receives the reason
    // of a failure. False, with nothing done, when a capture was started before.
    bool start(const QImage& image, ScreenshotOverlay::Callbacks callbacks, Log log = {});
    // Whether a capture was started (it stays so after the outcome).
    bool started() const { return m_started; }

private:
    void finish(const OCROutcome& outcome);
    void fail(const QString& reason);

    OverlayServices m_services;
    ScreenshotOverlay::Callbacks m_callbacks;
    Log m_log;
    bool m_started = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
