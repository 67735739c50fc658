#include "pinchrome/PinnedChromeCapsule.h"

#include "pinchrome/PinnedImageChromeIconButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tulvo {

namespace A = PinnedImageChromeButtonAppearance;

PinnedChromeCapsule::PinnedChromeCapsule(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    const int horizontal = static_cast<int>(A::toolbarHorizontalPadding);
    const int vertical = static_cast<int>(A::toolbarVerticalPadding);
    m_row->setContentsMargins(horizontal, vertical, horizontal, vertical);
    m_row->setSpacing(static_cast<int>(A::rowSpacing));
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    m_row->setAlignment(Qt::AlignVCenter);
    setAttribute(Qt::WA_TranslucentBackground);
}

std::vector<PinnedImageChromeIconButton*> PinnedChromeCapsule::buttons() const
{
    // Depth first in the order the row was filled, which is its order on screen.
    const QList<PinnedImageChromeIconButton*> found = findChildren<PinnedImageChromeIconButton*>();
    return {found.begin(), found.end()};
}

std::vector<PinnedImageChromeIconButton*> PinnedChromeCapsule::visibleButtons() const
{
    std::vector<PinnedImageChromeIconButton*> shown;
    for (PinnedImageChromeIconButton* button : buttons())
        if (!button->isHidden()) shown.push_back(button);
    return shown;
}

void PinnedChromeCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, A::toolbarBackgroundOpacity));
}

} // namespace tulvo
