#pragma once

// How the capture coordinator asks for screenshots: a session over every display in which the user
// picks a region (and marks it up, or hands it over to have its text read), or a still of the whole display
// under the pointer without any selection. One session runs at a time; a request while one is up is dropped
// without an answer (the capture coordinator answers busy before asking).
//
// Regions are in the desktop's logical pixels (root window space, y down). Main thread only; every
// handler is called on the main thread, at most once.

#include "annotation/AnnotationAction.h"
#include "capture/ScreenRecorder.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

// Where the outcomes of modes the user switched to inside an open session go: the coordinator.
class RegionScreenshotOutcomes {
public:
    virtual ~RegionScreenshotOutcomes() = default;

    // The picture of a region picked for its text in a session that was not opened for text
    // capture; the session has ended and its overlays are gone.
    virtual void textRegionPicked(const QImage& image) = 0;
    // A region (global) picked for a scrolling capture, with the window when one was picked and the
    // overlay's still picture of the region (device pixels; null for none); the session has ended
    // and its overlays are gone.
    virtual void scrollRegionPicked(const QRectF& rect, std::optional<std::uint32_t> windowID,
                                    const QImage& seen) = 0;
    // A region armed and started for a screen recording in a session that was not opened for one;
    // the session has ended and its overlays are gone.
    virtual void recordRegionPicked(const ScreenRecorder::Pick& pick) = 0;
    // The picture (device pixels) and region (global) picked for translation in a session that was
    // not opened for it; the session has ended and its overlays are gone.
    virtual void translateRegionPicked(const QImage& image, const QRectF& rect) = 0;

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
    // The picture (device pixels) of the region picked for its text, once the overlays are gone.
    using TextHandler = std::function<void(const QImage& image)>;
    // The region (or window) armed and started for a screen recording, once the overlays are gone.
    using RecordStartHandler = std::function<void(const ScreenRecorder::Pick& pick)>;
    // The picture (device pixels) of the region picked for translation and the region (global), once
    // the overlays are gone.
    using TranslateHandler = std::function<void(const QImage& image, const QRectF& rect)>;

    virtual ~RegionScreenshotSessions() = default;

    // Where outcomes of switched modes go; none: they are dropped. The receiver must outlive this
    // object or be replaced first.
    virtual void setOutcomes(RegionScreenshotOutcomes* outcomes) = 0;

    // A session that picks a region to copy, save or mark up.
    virtual void capture(ResultHandler onResult) = 0;
    // A session opened in scrolling-capture mode: the picked region goes to the outcomes receiver;
    // `onResult` hears a cancel, or the result of a mode the user switched to.
    virtual void captureScroll(ResultHandler onResult) = 0;
    // A session opened in record mode: the region picked is armed with the recording's options, and
    // its start goes to `onRecordStart`; `onResult` hears a cancel, or the result of a mode the user
    // switched to.
    virtual void captureRecord(ResultHandler onResult, RecordStartHandler onRecordStart) = 0;
    // A session that picks a region for its text: `onText` gets the region's picture, or
    // `onCancelled` (may be empty) hears that the session ended without one.
    virtual void captureText(TextHandler onText, std::function<void()> onCancelled) = 0;
    // A session opened in translate mode: `onImage` gets the picked region's picture and rectangle,
    // or `onCancelled` (may be empty) hears that the session ended without one.
    virtual void translateRegion(TranslateHandler onImage, std::function<void()> onCancelled) = 0;
    // The display under the pointer as it is, without a session: finished with the action copy and
    // the display's frame, or cancelled (after the system beep) when it could not be grabbed.
    virtual void captureFullScreen(ResultHandler onResult) = 0;
    // The session up ends as Escape ends it (its handler hears a cancel); nothing without one.
    virtual void cancelSession() {}

protected:
    RegionScreenshotSessions() = default;
    RegionScreenshotSessions(const RegionScreenshotSessions&) = default;
    RegionScreenshotSessions& operator=(const RegionScreenshotSessions&) = default;
};

} // namespace tulvo
