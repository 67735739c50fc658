#include "recordingchrome/QtRecordingWindowFactory.h"

#include "captureview/PanelCaptureCountdown.h"
#include "recordingchrome/QtRecordingBorderWindow.h"
#include "recordingchrome/QtRecordingHUDPanel.h"
#include "recordingchrome/QtRecordingProgressHUD.h"

#include <QtGlobal>

namespace tulvo {

QtRecordingWindowFactory::QtRecordingWindowFactory(RecordingWindowsDeps deps) : m_deps(std::move(deps))
{
    Q_ASSERT(m_deps.texts && m_deps.settings && m_deps.mainQueue && m_deps.screens);
}

std::shared_ptr<CaptureCountdown> QtRecordingWindowFactory::makeCountdown()
{
    return std::make_shared<PanelCaptureCountdown>(m_deps.mainQueue, *m_deps.settings,
                                                   m_deps.compositing.get());
}

std::unique_ptr<RecordingBorderWindow> QtRecordingWindowFactory::makeBorderWindow(const QRectF& region)
{
    return std::make_unique<QtRecordingBorderWindow>(m_deps, region);
}

std::unique_ptr<RecordingHUDPanel> QtRecordingWindowFactory::makeHUDPanel()
{
    return std::make_unique<QtRecordingHUDPanel>(m_deps);
}

std::unique_ptr<RecordingProgressHUD> QtRecordingWindowFactory::makeProgressHUD(const QString& caption)
{
    return std::make_unique<QtRecordingProgressHUD>(m_deps, caption);
}

} // namespace tulvo
