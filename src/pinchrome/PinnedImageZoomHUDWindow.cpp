#include "pinchrome/PinnedImageZoomHUDWindow.h"

#include "pinchrome/PinnedChromeWindow.h"
#include "ui/PanelFont.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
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

// Watches the followed pin window's moves and resizes.
class PinnedImageZoomHUDWindow::Follower final : public QObject {
public:
    Follower(PinnedImageZoomHUDWindow& owner, QWidget& pinWindow) : m_owner(owner), m_pinWindow(&pinWindow)
    {
        pinWindow.installEventFilter(this);
    }
    ~Follower() override
    {
        if (m_pinWindow) m_pinWindow->removeEventFilter(this);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    QWidget* pinWindow() const { return m_pinWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pinWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            m_owner.pinWindowChanged();
        return false;
    }

private:
    PinnedImageZoomHUDWindow& m_owner;
    QPointer<QWidget> m_pinWindow;
};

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

void PinnedImageZoomHUDWindow::follow(QWidget* pinWindow)
{
    m_follower.reset();
    m_anchorInPin.reset();
    if (pinWindow) m_follower = std::make_unique<Follower>(*this, *pinWindow);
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
    m_anchorInPin.reset();
    if (const QWidget* pin = m_follower ? m_follower->pinWindow() : nullptr) {
        const QRectF pinFrame(pin->geometry());
        if (pinFrame.width() > 0 && pinFrame.height() > 0)
            m_anchorInPin = QPointF((above.x() - pinFrame.x()) / pinFrame.width(),
                                    (above.y() - pinFrame.y()) / pinFrame.height());
    }
    place(above);
    if (!m_panel->isVisible()) m_panel->show();
    // Above the pin and its chrome.
    m_panel->raise();

    m_hideTask.cancel();
    m_hideTask = m_mainQueue->after(hideDelaySeconds, m_lifetime, [this] { hide(); });
}

void PinnedImageZoomHUDWindow::pinWindowChanged()
{
    const QWidget* pin = m_follower ? m_follower->pinWindow() : nullptr;
    if (!pin || !m_anchorInPin || !m_panel->isVisible()) return;
    const QRectF pinFrame(pin->geometry());
    place(pinFrame.topLeft() +
          QPointF(m_anchorInPin->x() * pinFrame.width(), m_anchorInPin->y() * pinFrame.height()));
}

void PinnedImageZoomHUDWindow::place(const QPointF& above)
{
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
