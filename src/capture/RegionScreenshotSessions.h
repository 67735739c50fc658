#pragma once

// How the capture coordinator asks for screenshots: a session over every display in which the user
// picks a region (and marks it up, or has its text read), or a still of the whole display under the
// pointer without any selection. One session runs at a time; a request while one is up is dropped
// without an answer (the capture coordinator answers busy before asking).
//
// Regions are in the desktop's logical pixels (root window space, y down). Main thread only; every
// handler is called on the main thread, at most once.

#include "annotation/AnnotationAction.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

// Where the outcomes of modes the user switched to inside an open session go: the coordinator.
class RegionScreenshotOutcomes {
public:
    virtual ~RegionScreenshotOutcomes() = default;

    // The text recognised in a session that was not opened for text capture.
    virtual void textCaptureRequested(const QString& text) = 0;

protected:
    RegionScreenshotOutcomes() = default;
    RegionScreenshotOutcomes(const RegionScreenshotOutcomes&) = default;
    RegionScreenshotOutcomes& operator=(const RegionScreenshotOutcomes&) = default;
};

class RegionScreenshotSessions {
public:
    // The outcome and, for a finished capture, where it was on the desktop.
    using ResultHandler =
        std::function<void(const AnnotationResult& result, const std::optional<QRectF>& rect)>;
    using TextHandler = std::function<void(const QString& text)>;

    virtual ~RegionScreenshotSessions() = default;

    // Where outcomes of switched modes go; none: they are dropped. The receiver must outlive this
    // object or be replaced first.
    virtual void setOutcomes(RegionScreenshotOutcomes* outcomes) = 0;

    // A session that picks a region to copy, save or mark up.
    virtual void capture(ResultHandler onResult) = 0;
    // A session whose region's text is recognised and copied: `onText` hears the text, or
    // `onCancelled` (may be empty) that the session ended without any.
    virtual void captureText(TextHandler onText, std::function<void()> onCancelled) = 0;
    // The display under the pointer as it is, without a session: finished with the action copy and
    // the display's frame, or cancelled (after the system beep) when it could not be grabbed.
    virtual void captureFullScreen(ResultHandler onResult) = 0;

protected:
    RegionScreenshotSessions() = default;
    RegionScreenshotSessions(const RegionScreenshotSessions&) = default;
    RegionScreenshotSessions& operator=(const RegionScreenshotSessions&) = default;
};

} // namespace tulvo
