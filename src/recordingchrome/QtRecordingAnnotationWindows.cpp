#include "recordingchrome/QtRecordingAnnotationWindows.h"

#include "livedrawingview/LiveDrawingSurfaceWindow.h"
#include "liveoverlayview/LiveContextMenuPresenter.h"
#include "recordingchrome/RecordingAnnotationToolbar.h"

#include <QGuiApplication>

namespace tulvo::recordingchrome {

QtRecordingAnnotationWindows::QtRecordingAnnotationWindows(livedrawingview::LiveDrawingViewContext context)
    : m_context(std::move(context))
{
}

std::unique_ptr<LiveDrawingSurface> QtRecordingAnnotationWindows::makeOverlay(const QRect& region,
                                                                              LiveDrawingKeyTaking& keys)
{
    return std::make_unique<livedrawingview::LiveDrawingSurfaceWindow>(
        m_context, region, QStringLiteral("record.window.drawing"), &keys);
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
