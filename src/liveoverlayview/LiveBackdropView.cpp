#include "liveoverlayview/LiveBackdropView.h"

#include <QPaintEvent>
#include <QPainter>

namespace tulvo::liveoverlayview {

LiveBackdropView::LiveBackdropView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

QColor LiveBackdropView::color(LiveAnnotationBackdrop backdrop)
{
    switch (backdrop) {
    case LiveAnnotationBackdrop::none: return QColor(Qt::transparent);
    case LiveAnnotationBackdrop::dim: return QColor::fromRgbF(0, 0, 0, float(kDimAlpha));
    case LiveAnnotationBackdrop::whiteboard:
        return QColor::fromRgbF(float(kWhiteboardLevel), float(kWhiteboardLevel), float(kWhiteboardLevel), 1);
    case LiveAnnotationBackdrop::blackboard:
        return QColor::fromRgbF(float(kBlackboardLevel), float(kBlackboardLevel), float(kBlackboardLevel), 1);
    }
    return QColor(Qt::transparent);
}

void LiveBackdropView::apply(LiveAnnotationBackdrop backdrop)
{
    if (backdrop == m_backdrop) return;
    m_backdrop = backdrop;
    update();
}

void LiveBackdropView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), color(m_backdrop));
}

} // namespace tulvo::liveoverlayview
