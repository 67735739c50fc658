#include "captureview/CaptureFileDragCoordinator.h"

#include "capture/CaptureDragSupport.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace tulvo {

CaptureFileDragCoordinator::CaptureFileDragCoordinator(DragRunner runner) : m_runner(std::move(runner))
{
    if (!m_runner) m_runner = [](QDrag& drag, Qt::DropActions actions) { return drag.exec(actions); };
}

CaptureFileDragCoordinator::~CaptureFileDragCoordinator() = default;

void CaptureFileDragCoordinator::setView(QWidget* view)
{
    m_view = view;
}

bool CaptureFileDragCoordinator::begin(const QList<QUrl>& urls, const QImage& image, bool carryWholeView,
                                       const QMouseEvent& event)
{
    if (m_isDragging) return false;
    if (!m_view || !m_view->isVisible()) return false;
    // A drag only starts from within a pointer drag.
    if (event.type() != QEvent::MouseMove || !(event.buttons() & Qt::LeftButton)) return false;
    if (urls.isEmpty() && image.isNull()) return false;

    const QRectF bounds = QRectF(m_view->rect());
    const QPointF pointer = event.position();
    const QRectF frame = carryWholeView && !bounds.isEmpty()
                             ? bounds
                             : QRectF(pointer - QPointF(kPointerSquare / 2, kPointerSquare / 2),
                                      QSizeF(kPointerSquare, kPointerSquare));

    auto* mime = new QMimeData;
    CaptureDragSupport::DragPicture picture;
    if (!urls.isEmpty()) {
        mime->setUrls(urls);
        picture = CaptureDragSupport::composedPicture(CaptureDragSupport::draggingItems(urls, image, frame));
    } else {
        mime->setImageData(image);
        picture = {image.scaled(frame.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   frame.topLeft()};
    }

    // The drag belongs to the view: closing the card during the drag takes it along.
    QPointer<QDrag> drag = new QDrag(m_view);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(picture.image));
    drag->setHotSpot((pointer - picture.topLeft).toPoint());

    const std::weak_ptr<int> alive = m_alive;
    m_isDragging = true;
    if (onSessionBegan) onSessionBegan();
    if (alive.expired()) return true;
    // Receivers may copy the file or the picture; nothing offers to move or delete the capture.
    // A copy: the coordinator, and the runner with it, may be gone when the drag loop returns.
    const DragRunner runner = m_runner;
    const Qt::DropAction action = drag ? runner(*drag, Qt::CopyAction) : Qt::IgnoreAction;
    if (drag) drag->deleteLater();
    if (alive.expired()) return true;
    m_isDragging = false;
    if (onSessionEnded) onSessionEnded(action != Qt::IgnoreAction);
    return true;
}

} // namespace tulvo
