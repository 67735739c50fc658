#pragma once

// The windows of live drawing during a recording as Qt widgets on X11: the drawing overlay over the
// recorded region and the toolbar, plus what the controller asks of the desktop (whether a live
// context menu is open, the modifiers held). Made once by the application. Main thread only.

#include "livedrawingview/LiveDrawingViewContext.h"
#include "recordingsession/RecordingAnnotationWindows.h"

namespace tulvo::recordingchrome {

class QtRecordingAnnotationWindows final : public RecordingAnnotationWindowFactory {
public:
    explicit QtRecordingAnnotationWindows(livedrawingview::LiveDrawingViewContext context);

    std::unique_ptr<LiveDrawingSurface> makeOverlay(const QRect& region, LiveDrawingKeyTaking& keys) override;
    std::unique_ptr<RecordingAnnotationToolbarWindow> makeToolbar() override;
    bool isLiveMenuTracking() const override;
    Qt::KeyboardModifiers keyboardModifiers() const override;

private:
    livedrawingview::LiveDrawingViewContext m_context;
};

} // namespace tulvo::recordingchrome
