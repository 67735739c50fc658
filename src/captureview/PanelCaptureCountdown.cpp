#include "captureview/PanelCaptureCountdown.h"

#include "core/MainQueue.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "ui/CaptureChromePanel.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/DesktopCompositing.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QWindow>

#include <algorithm>

namespace tulvo {

namespace {

constexpr double kBackgroundOpacity = 0.62;
constexpr double kRimOpacity = 0.35;
constexpr int kNumberPixelSize = 44;
// The disc's shadow: black, soft, a little below it.
constexpr double kShadowOpacity = 0.35;
constexpr double kShadowRadius = 10;
constexpr double kShadowOffsetY = 3;
// The disc as it shows over a mid grey, for a badge that cannot blend.
const QColor kSolidBackground(48, 48, 48);

} // namespace

// The badge: a dark disc with the number in white and a soft shadow under it, on a clear square;
// without compositing a solid disc in a window of its shape. It never takes the keyboard or the
// pointer and stays above other windows.
class CaptureCountdownPanel final : public CaptureChromePanel {
public:
    CaptureCountdownPanel(CaptureSharingType sharing, bool composites)
        : CaptureChromePanel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                          Qt::NoDropShadowWindowHint),
          m_sharing(sharing), m_composites(composites)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground, composites);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("captureCountdown"));
        setFixedSize(PanelCaptureCountdown::kBadgeSide, PanelCaptureCountdown::kBadgeSide);
        if (!composites) setMask(QRegion(disc().toAlignedRect(), QRegion::Ellipse));
    }

    void setNumber(int number)
    {
        m_number = number;
        update();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        if (QWindow* window = windowHandle()) CaptureChromeWindow::applySharingType(*window, m_sharing);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = this->disc();
        if (m_composites) {
            // The shadow: rings fading outwards from the disc's edge.
            painter.setPen(Qt::NoPen);
            for (int ring = static_cast<int>(kShadowRadius); ring >= 1; --ring) {
                const double fade = 1.0 - ring / (kShadowRadius + 1);
                painter.setBrush(QColor::fromRgbF(0, 0, 0, kShadowOpacity * fade * fade / kShadowRadius * 2));
                painter.drawEllipse(disc.translated(0, kShadowOffsetY).adjusted(-ring, -ring, ring, ring));
            }
        } else {
            // The window's own background would show at the disc's antialiased edge.
            painter.fillRect(rect(), kSolidBackground);
        }
        // A faint light rim keeps the disc apart from a dark desktop.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, kRimOpacity), 1));
        painter.setBrush(m_composites ? QColor::fromRgbF(0, 0, 0, kBackgroundOpacity) : kSolidBackground);
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font = painter.font();
        font.setPixelSize(kNumberPixelSize);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter, QString::number(m_number));
    }

private:
    QRectF disc() const
    {
        const double inset = (PanelCaptureCountdown::kBadgeSide - PanelCaptureCountdown::kDiscDiameter) / 2.0;
        return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    }

    const CaptureSharingType m_sharing;
    const bool m_composites;
    int m_number = 0;
};

PanelCaptureCountdown::PanelCaptureCountdown(std::shared_ptr<MainQueue> mainQueue,
                                             const SettingsService& settings, DesktopCompositing* compositing)
    : m_mainQueue(std::move(mainQueue)), m_settings(settings), m_compositing(compositing)
{
}

PanelCaptureCountdown::~PanelCaptureCountdown()
{
    m_lifetime.end();
    m_nextTick.cancel();
    closePanel();
}

QWidget* PanelCaptureCountdown::panel() const
{
    return m_panel.data();
}

void PanelCaptureCountdown::run(int seconds, const QRectF& frame, std::function<void()> completion)
{
    cancel();
    m_remaining = std::max(seconds, 1);
    m_completion = std::move(completion);
    auto* panel = new CaptureCountdownPanel(
        CaptureProcessVisibility::settledChromeSharingType(m_settings.current<CaptureSharingSettings>()),
        !m_compositing || m_compositing->desktopComposites());
    panel->setNumber(m_remaining);
    const QPointF topLeft = frame.center() - QPointF(kBadgeSide / 2.0, kBadgeSide / 2.0);
    panel->setGeometry(QRect(topLeft.toPoint(), QSize(kBadgeSide, kBadgeSide)));
    m_panel = panel;
    panel->show();
    m_nextTick = m_mainQueue->after(kTickSeconds, m_lifetime, [this] { tick(); });
}

void PanelCaptureCountdown::cancel()
{
    m_nextTick.cancel();
    m_nextTick = {};
    m_completion = nullptr;
    m_remaining = 0;
    closePanel();
}

void PanelCaptureCountdown::tick()
{
    m_remaining -= 1;
    if (m_remaining > 0) {
        if (m_panel) m_panel->setNumber(m_remaining);
        m_nextTick = m_mainQueue->after(kTickSeconds, m_lifetime, [this] { tick(); });
        return;
    }
    m_remaining = 0;
    closePanel();
    // The completion may release this countdown: nothing here is touched after it.
    auto completion = std::exchange(m_completion, nullptr);
    if (completion) completion();
}

void PanelCaptureCountdown::closePanel()
{
    // Never inside one of the panel's own event handlers, so it can go at once.
    delete m_panel.data();
    m_panel = nullptr;
}

PanelCaptureCountdowns::PanelCaptureCountdowns(std::shared_ptr<MainQueue> mainQueue,
                                               const SettingsService& settings,
                                               DesktopCompositing* compositing)
    : m_mainQueue(std::move(mainQueue)), m_settings(settings), m_compositing(compositing)
{
}

std::shared_ptr<CaptureCountdown> PanelCaptureCountdowns::makeCountdown()
{
    return std::make_shared<PanelCaptureCountdown>(m_mainQueue, m_settings, m_compositing);
}

} // namespace tulvo
