#include "recordingchrome/AudioRecordingHUD.h"

#include "editorview/AnnotationEditorServices.h"
#include "editorview/ToolbarContext.h"

#include "recordingchrome/AudioRecordingHUDView.h"
#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromePanel.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelTheme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tulvo {

// The card: the row on a rounded surface in the capture bars' background, see-through outside the
// card where the desktop composites and cut to the card's shape elsewhere. Dragged by its
// background.
class AudioRecordingHUD::Window final : public CaptureChromePanel {
public:
    Window(const AudioRecordingHUDDeps& deps, AudioHUDModel& model)
        : m_composites(deps.compositing && deps.compositing->desktopComposites()),
          m_theme(deps.appearance && deps.appearance->systemIsDark())
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground, m_composites);
        setObjectName(QStringLiteral("audioRecordingHUD"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new AudioRecordingHUDView(model, *deps.texts,
                                           deps.editors ? deps.editors->toolbarContext().tooltip : nullptr,
                                           m_theme.isDark(), this);
        // The row at its natural size, centred in the card.
        layout->addWidget(m_view, 0, Qt::AlignCenter);
        fitWidth();
        connect(&model, &AudioHUDModel::changed, this, [this] { fitWidth(); });
    }

    AudioRecordingHUDView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        if (!m_composites) setMask(QRegion(card().toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(card(), m_theme.barBackground(m_composites));
        painter.setPen(QPen(m_theme.stroke(), 1));
        painter.drawPath(card());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        m_dragStart = event->globalPosition().toPoint() - pos();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragStart || !(event->buttons() & Qt::LeftButton)) return;
        move(event->globalPosition().toPoint() - *m_dragStart);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) m_dragStart.reset();
    }

private:
    // The panel's size, wider only when the row needs more.
    void fitWidth()
    {
        const int width = std::max(panelWidth, m_view->sizeHint().width());
        if (size() != QSize(width, panelHeight)) setFixedSize(width, panelHeight);
    }

    QPainterPath card() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        return path;
    }

    bool m_composites;
    PanelTheme m_theme;
    AudioRecordingHUDView* m_view = nullptr;
    std::optional<QPoint> m_dragStart;
};

namespace {

std::pair<std::vector<AudioHUDScreen>, std::size_t> qtScreens()
{
    std::vector<AudioHUDScreen> screens;
    std::size_t main = 0;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) main = screens.size();
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    return {screens, main};
}

} // namespace

AudioRecordingHUD::AudioRecordingHUD(AudioRecordingHUDDeps deps) : m_deps(std::move(deps)) {}

AudioRecordingHUD::~AudioRecordingHUD()
{
    close();
}

void AudioRecordingHUD::show(std::function<void()> onPause, std::function<void()> onStop,
                             std::function<void()> onDiscard)
{
    m_model.setElapsed(0);
    m_model.setPaused(false);
    m_model.setAudioLevel(0);
    m_model.setActions(std::move(onPause), std::move(onStop), std::move(onDiscard));
    if (m_window) return;

    m_window = std::make_unique<Window>(m_deps, m_model);
    QPoint origin;
    if (m_lastOrigin) {
        origin = *m_lastOrigin;
    } else {
        const auto [screens, main] = m_deps.screens ? m_deps.screens() : qtScreens();
        const QPointF pointer = m_deps.pointer ? m_deps.pointer() : QPointF(QCursor::pos());
        origin = defaultOrigin(screens, main, pointer, m_window->width()).toPoint();
    }
    m_window->move(origin);
    m_window->show();
}

void AudioRecordingHUD::close()
{
    if (!m_window) return;
    m_lastOrigin = m_window->pos();
    m_window->hide();
    // A button's action may close the panel: the window goes once that click is handled.
    m_window.release()->deleteLater();
}

void AudioRecordingHUD::update(double elapsed)
{
    m_model.setElapsed(elapsed);
}

void AudioRecordingHUD::setPaused(bool paused)
{
    m_model.setPaused(paused);
}

void AudioRecordingHUD::report(float level)
{
    if (m_model.isPaused()) return;
    const double fallen = m_model.audioLevel() * levelDecay;
    const double reported = static_cast<double>(level);
    m_model.setAudioLevel(reported > fallen ? reported : fallen);
}

bool AudioRecordingHUD::isVisible() const
{
    return m_window && m_window->isVisible();
}

QWidget* AudioRecordingHUD::panel() const
{
    return m_window.get();
}

AudioRecordingHUDView* AudioRecordingHUD::view() const
{
    return m_window ? m_window->view() : nullptr;
}

QString AudioRecordingHUD::timeText(double seconds)
{
    const std::int64_t total = std::isfinite(seconds) && seconds > 0
                                   ? static_cast<std::int64_t>(std::min(std::floor(seconds), 1e15))
                                   : 0;
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total % 3600 / 60;
    const std::int64_t rest = total % 60;
    if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QPointF AudioRecordingHUD::defaultOrigin(const std::vector<AudioHUDScreen>& screens, std::size_t mainIndex,
                                         const QPointF& pointer, double width)
{
    if (screens.empty()) return {0, 0};
    const auto under = std::find_if(screens.begin(), screens.end(), [&pointer](const AudioHUDScreen& screen) {
        return screen.frame.contains(pointer);
    });
    const AudioHUDScreen& screen =
        under != screens.end() ? *under : screens[std::min(mainIndex, screens.size() - 1)];
    const QRectF& visible = screen.available;
    return {visible.center().x() - width / 2, visible.y() + visible.height() - bottomGap - panelHeight};
}

} // namespace tulvo
