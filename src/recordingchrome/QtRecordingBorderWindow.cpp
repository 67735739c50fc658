#include "recordingchrome/QtRecordingBorderWindow.h"

#include "recordingchrome/RecordingChromeWindows.h"
#include "recordingchrome/RecordingHUDBar.h"
#include "recordingsession/RecordingChromeGeometry.h"
#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromePanel.h"
#include "ui/DesktopCompositing.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>
#include <QVariantAnimation>

#include <algorithm>

namespace tulvo {

namespace {

QRect windowRect(const QRectF& region)
{
    return RecordingChromeGeometry::borderWindowFrame(region).toAlignedRect();
}

QPainterPath strokeOf(const QPainterPath& path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(RecordingChromeGeometry::kBracketLineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path);
}

} // namespace

double QtRecordingBorderWindow::breathOpacity(double cycleProgress)
{
    const double half = cycleProgress < 0.5 ? 2 * cycleProgress : 2 - 2 * cycleProgress;
    const double eased = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(std::clamp(half, 0.0, 1.0));
    return 1.0 - (1.0 - kBreathMinOpacity) * eased;
}

class QtRecordingBorderWindow::Window final : public CaptureChromePanel {
public:
    Window(const RecordingWindowsDeps& deps)
        : CaptureChromePanel(nullptr, RecordingChromeWindows::flags() | Qt::WindowTransparentForInput |
                                          Qt::X11BypassWindowManagerHint),
          m_sharing(RecordingChromeWindows::sharingType(*deps.settings)),
          m_composites(deps.compositing && deps.compositing->desktopComposites()),
          m_dark(deps.appearance && deps.appearance->systemIsDark())
    {
        RecordingChromeWindows::prepare(*this, m_composites);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("recordingBorder"));
        m_breath.setParent(this);
        // One cycle: fade out for 1.1 s, back in for 1.1 s, each half eased in and out.
        m_breath.setStartValue(0.0);
        m_breath.setEndValue(1.0);
        m_breath.setDuration(2 * kBreathHalfCycleMs);
        m_breath.setLoopCount(-1);
        QObject::connect(&m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = breathOpacity(value.toDouble());
            if (m_composites) update();
        });
    }

    void setPaused(bool paused)
    {
        m_paused = paused;
        if (paused) {
            m_breath.stop();
            m_opacity = kPausedOpacity;
        } else {
            m_opacity = 1.0;
            startBreathing();
        }
        update();
    }

    void startBreathing()
    {
        // Where the desktop does not composite, an opacity cannot show: no animation is run for it.
        if (m_composites) m_breath.start();
    }

    QColor strokeColor() const { return m_paused ? pausedColor(m_dark) : recordingColor(m_dark); }
    double opacity() const { return m_composites ? m_opacity : 1.0; }
    bool isBreathing() const { return m_breath.state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        RecordingChromeWindows::applySharingType(*this, m_sharing);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        m_path = RecordingChromeGeometry::bracketPath(RecordingChromeGeometry::bracketRect(QSizeF(size())));
        // Only the brackets cover the screen, composited or not; one pixel of slack keeps their
        // anti-aliased edges.
        QPainterPathStroker slack;
        slack.setWidth(RecordingChromeGeometry::kBracketLineWidth + 2);
        slack.setCapStyle(Qt::RoundCap);
        QRegion mask;
        for (const QPolygonF& part : slack.createStroke(m_path).toFillPolygons())
            mask += QRegion(part.toPolygon(), Qt::WindingFill);
        setMask(mask);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_composites) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.setOpacity(opacity());
        painter.fillPath(strokeOf(m_path), strokeColor());
    }

private:
    CaptureSharingType m_sharing;
    bool m_composites;
    bool m_dark;
    bool m_paused = false;
    double m_opacity = 1.0;
    QPainterPath m_path;
    QVariantAnimation m_breath;
};

QColor QtRecordingBorderWindow::recordingColor(bool dark)
{
    return RecordingHUDBar::recordingColor(dark);
}

QColor QtRecordingBorderWindow::pausedColor(bool dark)
{
    return RecordingHUDBar::pausedColor(dark);
}

QtRecordingBorderWindow::QtRecordingBorderWindow(const RecordingWindowsDeps& deps, const QRectF& region)
    : m_window(std::make_unique<Window>(deps))
{
    m_window->setGeometry(windowRect(region));
    m_window->show();
    m_window->startBreathing();
}

QtRecordingBorderWindow::~QtRecordingBorderWindow() = default;

void QtRecordingBorderWindow::move(const QRectF& region)
{
    if (!m_window) return;
    m_window->setGeometry(windowRect(region));
    m_window->update();
}

void QtRecordingBorderWindow::setPaused(bool paused)
{
    if (m_window) m_window->setPaused(paused);
}

void QtRecordingBorderWindow::close()
{
    m_window.reset();
}

QWidget* QtRecordingBorderWindow::window() const
{
    return m_window.get();
}

QColor QtRecordingBorderWindow::strokeColor() const
{
    return m_window ? m_window->strokeColor() : QColor();
}

double QtRecordingBorderWindow::opacity() const
{
    return m_window ? m_window->opacity() : 0;
}

bool QtRecordingBorderWindow::isBreathing() const
{
    return m_window && m_window->isBreathing();
}

} // namespace tulvo
