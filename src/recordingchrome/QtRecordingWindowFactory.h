#pragma once

// The windows of a screen recording as Qt makes them: the countdown badge (PanelCaptureCountdown,
// the delayed screenshot's), QtRecordingBorderWindow, QtRecordingHUDPanel and QtRecordingProgressHUD.
// Made once by the application. Main thread.

#include "recordingchrome/RecordingWindowsDeps.h"
#include "recordingsession/RecordingWindows.h"

namespace tulvo {

class QtRecordingWindowFactory final : public RecordingWindowFactory {
public:
    // Every required part of `deps` is set (see RecordingWindowsDeps).
    explicit QtRecordingWindowFactory(RecordingWindowsDeps deps);

    std::shared_ptr<CaptureCountdown> makeCountdown() override;
    std::unique_ptr<RecordingBorderWindow> makeBorderWindow(const QRectF& region) override;
    std::unique_ptr<RecordingHUDPanel> makeHUDPanel() override;
    std::unique_ptr<RecordingProgressHUD> makeProgressHUD(const QString& caption) override;

private:
    RecordingWindowsDeps m_deps;
};

} // namespace tulvo
