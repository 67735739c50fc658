#include "pinchrome/PinnedImageZoomHUDWindow.h"

#include "pinchrome/PinnedChromeWindow.h"
#include "ui/PanelFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace {

QFont hudFont()
{
    return panelFont(PinnedZoomHUD::textPoints, QFont::DemiBold);
}

} // namespace

PinnedZoomHUD::PinnedZoomHUD(int percent, QWidget* parent) : QWidget(parent), m_percent(percent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PinnedZoomHUD::setPercent(int percent)
{
    m_percent = percent;
    updateGeometry();
    update();
}

QString PinnedZoomHUD::text() const
{
    return QString::number(m_percent) + QLatin1Char('%');
}

QSize PinnedZoomHUD::sizeHint() const
{
    const QFontMetricsF metrics(hudFont());
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 2 * horizontalInset,
                  std::ceil(metrics.height()) + 2 * verticalInset)
        .toSize();
}

void PinnedZoomHUD::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, backgroundOpacity));
    painter.setFont(hudFont());
    painter.setPen(Qt::white);
    painter.drawText(bounds, Qt::AlignCenter, text());
}

PinnedImageZoomHUDWindow::PinnedImageZoomHUDWindow(std::shared_ptr<MainQueue> mainQueue)
    : m_mainQueue(std::move(mainQueue)), m_panel(std::make_unique<QWidget>())
{
    PinnedChromeWindow::prepare(*m_panel, true);
    m_panel->setObjectName(QStringLiteral("pinZoomHUD"));
    auto* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_hostingView = new PinnedZoomHUD(100, m_panel.get());
    layout->addWidget(m_hostingView);
    m_panel->setGeometry(0, 0, 80, 40);
}

PinnedImageZoomHUDWindow::~PinnedImageZoomHUDWindow()
{
    m_hideTask.cancel();
}

QRectF PinnedImageZoomHUDWindow::frame(const QSizeF& size, const QPointF& above)
{
    return {std::round(above.x() - size.width() / 2), std::round(above.y() - gapAbovePoint - size.height()),
            size.width(), size.height()};
}

void PinnedImageZoomHUDWindow::show(int percent, const QPointF& above)
{
    if (m_renderedPercent != percent) {
        m_hostingView->setPercent(percent);
        m_renderedPercent = percent;
        m_renderedSize = QSizeF(m_hostingView->sizeHint());
        ++m_measureCount;
    }
    const QRect target = frame(m_renderedSize, above).toRect();
    if (m_panel->geometry() != target) {
        if (m_panel->size() != target.size()) {
            // Cut to the capsule, so that a desktop without compositing shows no dark corners.
            const double radius = target.height() / 2.0;
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target.size())), radius, radius);
            m_panel->setMask(QRegion(capsule.toFillPolygon().toPolygon()));
        }
        m_panel->setGeometry(target);
    }
    if (!m_panel->isVisible()) m_panel->show();
    // Above the pin and its chrome.
    m_panel->raise();

    m_hideTask.cancel();
    m_hideTask = m_mainQueue->after(hideDelaySeconds, m_lifetime, [this] { hide(); });
}

void PinnedImageZoomHUDWindow::hide()
{
    m_hideTask.cancel();
    m_hideTask = {};
    m_panel->hide();
}

QWidget& PinnedImageZoomHUDWindow::panel() const
{
    return *m_panel;
}

PinnedZoomHUD& PinnedImageZoomHUDWindow::hostingView() const
{
    return *m_hostingView;
}

} // namespace tulvo
