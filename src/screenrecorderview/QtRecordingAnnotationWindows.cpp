#include "screenrecorderview/QtRecordingAnnotationWindows.h"

#include "liveoverlayview/LiveContextMenuPresenter.h"
#include "screenrecorderview/RecordingAnnotationOverlayWindow.h"
#include "screenrecorderview/RecordingAnnotationToolbar.h"

#include <QGuiApplication>

namespace tulvo::screenrecorderview {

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

} // namespace tulvo::screenrecorderview
