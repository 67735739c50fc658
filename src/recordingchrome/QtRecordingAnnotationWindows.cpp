#include "recordingchrome/QtRecordingAnnotationWindows.h"

#include "liveoverlayview/LiveContextMenuPresenter.h"
#include "recordingchrome/RecordingAnnotationOverlayWindow.h"
#include "recordingchrome/RecordingAnnotationToolbar.h"

#include <QGuiApplication>

namespace tulvo::recordingchrome {

QtRecordingAnnotationWindows::QtRecordingAnnotationWindows(RecordingAnnotationViewContext context)
    : m_context(std::move(context))
{
}

std::unique_ptr<RecordingAnnotationOverlay>
QtRecordingAnnotationWindows::makeOverlay(const QRect& region, RecordingAnnotationKeyTaking& keys)
{
    return std::make_unique<RecordingAnnotationOverlayWindow>(m_context, region, keys);
}

std::unique_ptr<RecordingAnnotationToolbarWindow> QtRecordingAnnotationWindows::makeToolbar()
{
    return std::make_unique<RecordingAnnotationToolbar>(m_context);
}

bool QtRecordingAnnotationWindows::isLiveMenuTracking() const
{
    return liveoverlayview::LiveContextMenuPresenter::isMenuTracking();
}

Qt::KeyboardModifiers QtRecordingAnnotationWindows::keyboardModifiers() const
{
    return QGuiApplication::queryKeyboardModifiers();
}

} // namespace tulvo::recordingchrome
