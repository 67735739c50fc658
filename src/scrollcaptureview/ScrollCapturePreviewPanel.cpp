#include "scrollcaptureview/ScrollCapturePreviewPanel.h"

#include "scrollcapture/ScrollCaptureHUDModel.h"
#include "ui/CaptureChromePanel.h"
#include "ui/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

ScrollCapturePreviewView::ScrollCapturePreviewView(ScrollCaptureHUDModel& model, bool dark, QWidget* parent)
    : QWidget(parent), m_model(model), m_theme(dark)
{
    setObjectName(QStringLiteral("scrollCapturePreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_model, &ScrollCaptureHUDModel::changed, this, qOverload<>(&QWidget::update));
}

QRectF ScrollCapturePreviewView::fitted(const QSizeF& imageSize, const QRectF& box)
{
    if (imageSize.isEmpty() || box.isEmpty()) return {};
    const QSizeF size = imageSize.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
            size.height()};
}

std::optional<QRectF> ScrollCapturePreviewView::imageRect() const
{
    const std::optional<QImage>& preview = m_model.preview();
    if (!preview || preview->isNull()) return std::nullopt;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    return fitted(QSizeF(preview->size()), box);
}

void ScrollCapturePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(card, m_theme.background());
    if (const std::optional<QRectF> target = imageRect()) {
        painter.drawImage(*target, *m_model.preview());
    } else {
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const QRectF symbol(box.center() - QPointF(symbolPoints / 2, symbolPoints / 2),
                            QSizeF(symbolPoints, symbolPoints));
        Symbols::paint(painter, symbol, QString::fromLatin1(ScrollCaptureHUD::manualSymbolName),
                       m_theme.fgSecondary());
    }
    painter.setPen(QPen(withOpacity(m_theme.fgSecondary(), strokeOpacity), strokeWidth));
    painter.drawPath(card);
}

// The window: the view filling it, see-through outside its rounded card where the desktop composites
// and cut to the card elsewhere. Clicks go through to the window below.
class ScrollCapturePreviewPanel::Window final : public CaptureChromePanel {
public:
    Window(const ScrollCaptureChromeDeps& deps, ScrollCaptureHUDModel& model)
        : m_deps(deps), m_composites(ScrollCaptureChrome::composites(deps))
    {
        ScrollCaptureChrome::prepareWindow(*this, true);
        setObjectName(QStringLiteral("scrollCapturePreviewPanel"));
        setAttribute(Qt::WA_TranslucentBackground, m_composites);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new ScrollCapturePreviewView(model, ScrollCaptureChrome::isDark(deps), this);
        layout->addWidget(m_view);
    }

    ScrollCapturePreviewView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        ScrollCaptureChrome::applySharing(*this, m_deps);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        if (m_composites) return;
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), ScrollCapturePreviewView::cornerRadius,
                            ScrollCapturePreviewView::cornerRadius);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }

private:
    ScrollCaptureChromeDeps m_deps;
    bool m_composites;
    ScrollCapturePreviewView* m_view = nullptr;
};

ScrollCapturePreviewPanel::ScrollCapturePreviewPanel(ScrollCaptureChromeDeps deps) : m_deps(std::move(deps))
{
}

ScrollCapturePreviewPanel::~ScrollCapturePreviewPanel()
{
    close();
}

double ScrollCapturePreviewPanel::height(const QRectF& region, const QRectF& visible)
{
    return std::min(std::max(minimumHeight, region.height()), visible.height() - heightAllowance);
}

QPointF ScrollCapturePreviewPanel::placement(const QSizeF& size, const QRectF& region, const QRectF& visible)
{
    // Right of the region; left of it when the right side has no room.
    double x = region.right() + regionGap;
    if (x + size.width() > visible.right() - screenMargin) x = region.left() - regionGap - size.width();
    double y = region.center().y() - size.height() / 2;
    // Inside the margins; the right and the top margins win when a side cannot keep both.
    x = std::max(x, visible.left() + screenMargin);
    y = std::min(y, visible.bottom() - size.height() - screenMargin);
    x = std::min(x, visible.right() - size.width() - screenMargin);
    y = std::max(y, visible.top() + screenMargin);
    return {x, y};
}

void ScrollCapturePreviewPanel::show(const QRectF& region, ScrollCaptureHUDModel& model)
{
    show(region, model, ScrollCaptureChrome::qtScreens());
}

void ScrollCapturePreviewPanel::show(const QRectF& region, ScrollCaptureHUDModel& model,
                                     const std::vector<ScrollChromeScreen>& screens)
{
    close();
    m_region = region;
    const QRectF visible = ScrollCaptureChrome::visibleFrame(region, screens);
    const QSizeF size(width, height(region, visible));
    const QPointF origin = placement(size, region, visible);
    m_window = std::make_unique<Window>(m_deps, model);
    m_window->setGeometry(QRectF(origin, size).toRect());
    m_window->show();
}

void ScrollCapturePreviewPanel::close()
{
    if (!m_window) return;
    m_window->hide();
    m_window.reset();
}

bool ScrollCapturePreviewPanel::overlapsRegion() const
{
    return m_window && QRectF(m_window->geometry()).intersects(m_region);
}

void ScrollCapturePreviewPanel::setHiddenWhileGrabbing(bool hidden)
{
    if (m_window) m_window->setVisible(!hidden);
}

QWidget* ScrollCapturePreviewPanel::window() const
{
    return m_window.get();
}

ScrollCapturePreviewView* ScrollCapturePreviewPanel::view() const
{
    return m_window ? m_window->view() : nullptr;
}

} // namespace tulvo
