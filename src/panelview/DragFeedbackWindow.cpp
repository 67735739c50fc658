#include "panelview/DragFeedbackWindow.h"

#include <QBitmap>
#include <QPainter>

#include <cmath>

namespace tulvo {

DragFeedbackWindow::DragFeedbackWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void DragFeedbackWindow::setPreview(const QImage& image, const QSizeF& size)
{
    m_image = image;
    place(m_centre, size);
    // Without a compositor the window cannot be see-through: it keeps the outline of every pixel the
    // image covers at all, however faint.
    const QImage covered = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .createMaskFromColor(0, Qt::MaskOutColor)
                               .scaled(this->size(), Qt::IgnoreAspectRatio);
    if (!covered.isNull()) setMask(QBitmap::fromImage(covered));
    update();
}

void DragFeedbackWindow::followPointer(const QPoint& globalPos)
{
    place(QPointF(globalPos), QSizeF(size()));
}

void DragFeedbackWindow::place(const QPointF& centre, const QSizeF& size)
{
    m_centre = centre;
    const QSize whole(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    const QPoint topLeft(static_cast<int>(std::lround(centre.x() - whole.width() / 2.0)),
                         static_cast<int>(std::lround(centre.y() - whole.height() / 2.0)));
    setGeometry(QRect(topLeft, whole));
}

void DragFeedbackWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_image);
}

} // namespace tulvo
