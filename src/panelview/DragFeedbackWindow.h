#pragma once

// The image under the pointer while clips are dragged out of the panel, in a small window of its
// own: Qt's drag image cannot change once the drag runs, this one can (DragPreviewMorpher). The
// window never takes the pointer or the keyboard, so the drop lands on whatever lies under it.
//
// Main thread.

#include "panelview/DragPreviewMorpher.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace tulvo {

class DragFeedbackWindow final : public QWidget, public DragPreviewSurface {
public:
    // Shows nothing until it is given an image.
    DragFeedbackWindow();

    // Shows the image at `size` points, centred where the current image is centred.
    void setPreview(const QImage& image, const QSizeF& size) override;
    // Centres the image on the pointer (screen coordinates).
    void followPointer(const QPoint& globalPos);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place(const QPointF& centre, const QSizeF& size);

    QImage m_image;
    QPointF m_centre;
};

} // namespace tulvo
