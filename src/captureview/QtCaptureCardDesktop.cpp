#include "captureview/QtCaptureCardDesktop.h"

#include "capture/CaptureCardGeometry.h"
#include "captureview/CaptureCardView.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelTheme.h"

#include <QBitmap>
#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

QEasingCurve easingFor(CaptureCardAnimationCurve curve)
{
    switch (curve) {
    case CaptureCardAnimationCurve::easeIn: return QEasingCurve::InCubic;
    case CaptureCardAnimationCurve::easeOut: return QEasingCurve::OutCubic;
    case CaptureCardAnimationCurve::standard: break;
    }
    return QEasingCurve::InOutCubic;
}

QRect pixelFrame(const QRectF& frame)
{
    return {QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
            QSize(int(std::lround(frame.width())), int(std::lround(frame.height())))};
}

// Deletes `object` once the event it may be in is done, and never while a file drag of `view` runs
// (that drag's loop runs inside the view's own handler).
void retire(QObject* object, CaptureCardView* view)
{
    if (!object) return;
    if (view && view->isBeingDragged())
        QObject::connect(view, &CaptureCardView::fileDragEnded, object, &QObject::deleteLater);
    else
        object->deleteLater();
}

QPalette paletteFor(const PanelTheme& theme)
{
    QPalette palette;
    palette.setColor(QPalette::Window, theme.background());
    palette.setColor(QPalette::WindowText, theme.fgPrimary());
    palette.setColor(QPalette::ToolTipBase, theme.tooltipBackground());
    palette.setColor(QPalette::ToolTipText, theme.fgPrimary());
    return palette;
}

CaptureCardScreen screenOf(const QScreen& screen)
{
    return {screen.name(), QRectF(screen.geometry()), QRectF(screen.availableGeometry())};
}

} // namespace

// MARK: QtCaptureCardPanel

QtCaptureCardPanel::QtCaptureCardPanel(std::shared_ptr<const QtCaptureCardDeps> deps)
    : m_deps(std::move(deps))
{
    m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                        Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    m_window->setFocusPolicy(Qt::NoFocus);
    m_window->setWindowTitle(m_deps->texts.text(QStringLiteral("capture.window.card")));
    m_frame = QRectF(QPointF(0, 0), CaptureCardMetrics::size);
    m_window->setGeometry(pixelFrame(m_frame));

    m_frameAnimation = new QVariantAnimation(m_window);
    QObject::connect(m_frameAnimation, &QVariantAnimation::valueChanged, m_window,
                     [this](const QVariant& value) { applyFrame(value.toRectF()); });
    m_alphaAnimation = new QVariantAnimation(m_window);
    QObject::connect(m_alphaAnimation, &QVariantAnimation::valueChanged, m_window,
                     [this](const QVariant& value) { applyAlpha(value.toDouble()); });
    if (m_deps->windows) m_deps->windows->made.emplace_back(m_window);
}

QtCaptureCardPanel::~QtCaptureCardPanel()
{
    m_lifetime.end();
    if (!m_window) return;
    // Its window goes later: a capture ending meanwhile must not bring it back.
    if (QtCaptureCardWindows* windows = m_deps->windows.get())
        std::erase(windows->aside, QPointer<QWidget>(m_window));
    m_frameAnimation->stop();
    m_alphaAnimation->stop();
    m_window->hide();
    retire(m_window, m_view);
}

void QtCaptureCardPanel::setContent(CaptureCardHost host)
{
    if (m_view) {
        m_view->hide();
        retire(m_view, m_view);
    }
    CaptureCardViewDeps viewDeps;
    viewDeps.texts = &m_deps->texts;
    viewDeps.clock = m_deps->clock;
    viewDeps.escapeWatcher = m_deps->escapeWatchers ? m_deps->escapeWatchers->makeEscapeWatcher() : nullptr;
    viewDeps.dragRunner = m_deps->dragRunner;
    viewDeps.commands = m_deps->commands;
    m_view = new CaptureCardView(std::move(host), std::move(viewDeps), m_window);
    m_view->move(0, 0);
    m_view->show();
}

void QtCaptureCardPanel::setColorScheme(std::optional<ColorScheme> scheme)
{
    m_scheme = scheme;
    // The card paints itself in its host's theme; the window's own parts (the caption's tooltip)
    // follow the scheme, or the desktop without one.
    if (scheme)
        m_window->setPalette(paletteFor(PanelTheme(*scheme == ColorScheme::dark)));
    else
        m_window->setPalette(QPalette());
}

void QtCaptureCardPanel::setFrame(const QRectF& frame)
{
    // A direct change takes the property over from a running animation.
    ++m_frameTurn;
    m_frameAnimation->stop();
    applyFrame(frame);
}

void QtCaptureCardPanel::setAlpha(double alpha)
{
    ++m_alphaTurn;
    m_alphaAnimation->stop();
    applyAlpha(alpha);
}

void QtCaptureCardPanel::applyFrame(const QRectF& frame)
{
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    m_window->setGeometry(pixelFrame(frame));
    if (resized) applyShape();
}

void QtCaptureCardPanel::applyAlpha(double alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    m_window->setWindowOpacity(m_alpha);
}

void QtCaptureCardPanel::applyShape()
{
    // Without a compositor the see-through corners would show black: the window takes the card's
    // rounded shape instead.
    if (m_deps->compositing && m_deps->compositing->desktopComposites()) {
        m_window->clearMask();
        return;
    }
    const QSize size = m_window->size();
    QBitmap shape(size);
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), CaptureCardMetrics::cornerRadius,
                        CaptureCardMetrics::cornerRadius);
    painter.drawPath(path);
    painter.end();
    m_window->setMask(shape);
}

void QtCaptureCardPanel::orderFront()
{
    // The window is made now, so that it can be marked before it first shows.
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle()) {
        CaptureChromeWindow::mark(*handle);
        CaptureChromeWindow::applySharingType(*handle, m_deps->sharingType ? m_deps->sharingType()
                                                                           : CaptureSharingType::none);
    }
    applyShape();
    // A capture is running: the card joins the others it took off the screen.
    if (QtCaptureCardWindows* windows = m_deps->windows.get(); windows && windows->hidden) {
        if (std::ranges::find(windows->aside, m_window) == windows->aside.end())
            windows->aside.emplace_back(m_window);
        return;
    }
    m_window->show();
    m_window->raise();
}

void QtCaptureCardPanel::orderOut()
{
    if (QtCaptureCardWindows* windows = m_deps->windows.get())
        std::erase(windows->aside, QPointer<QWidget>(m_window));
    m_window->hide();
    if (m_view) {
        m_view->hide();
        retire(m_view, m_view);
        m_view = nullptr;
    }
}

bool QtCaptureCardPanel::isVisible() const
{
    // A card a capture took off the screen is still up as far as its controller is concerned.
    const QtCaptureCardWindows* windows = m_deps->windows.get();
    return m_window->isVisible() ||
           (windows && std::ranges::find(windows->aside, m_window) != windows->aside.end());
}

void QtCaptureCardPanel::animate(double seconds, CaptureCardAnimationCurve curve, std::optional<QRectF> frame,
                                 std::optional<double> alpha, std::function<void()> completion)
{
    const int duration = std::isfinite(seconds) && seconds > 0 ? int(std::lround(seconds * 1000)) : 0;
    const int frameTurn = frame ? ++m_frameTurn : 0;
    const int alphaTurn = alpha ? ++m_alphaTurn : 0;
    if (frame) {
        m_frameAnimation->stop();
        m_frameAnimation->setDuration(std::max(duration, 1));
        m_frameAnimation->setEasingCurve(easingFor(curve));
        m_frameAnimation->setStartValue(m_frame);
        m_frameAnimation->setEndValue(*frame);
        if (duration > 0) m_frameAnimation->start();
    }
    if (alpha) {
        m_alphaAnimation->stop();
        m_alphaAnimation->setDuration(std::max(duration, 1));
        m_alphaAnimation->setEasingCurve(easingFor(curve));
        m_alphaAnimation->setStartValue(m_alpha);
        m_alphaAnimation->setEndValue(*alpha);
        if (duration > 0) m_alphaAnimation->start();
    }
    // When the time is up each property is where this animation took it, unless a newer change took
    // it over; then the completion runs, whether or not one did.
    m_deps->mainQueue->after(
        std::max(seconds, 0.0), m_lifetime,
        [this, frame, alpha, frameTurn, alphaTurn, completion = std::move(completion)]() mutable {
            if (frame && frameTurn == m_frameTurn) {
                m_frameAnimation->stop();
                applyFrame(*frame);
            }
            if (alpha && alphaTurn == m_alphaTurn) {
                m_alphaAnimation->stop();
                applyAlpha(*alpha);
            }
            // Runs once and lets go of what it holds, which may own this panel.
            const auto done = std::move(completion);
            if (done) done();
        });
}

// MARK: QtCaptureCardDesktop

QtCaptureCardDesktop::QtCaptureCardDesktop(QtCaptureCardDeps deps)
    : m_deps(std::make_shared<const QtCaptureCardDeps>(std::move(deps)))
{
}

std::unique_ptr<CaptureCardPanel> QtCaptureCardDesktop::makePanel()
{
    return std::make_unique<QtCaptureCardPanel>(m_deps);
}

std::vector<CaptureCardScreen> QtCaptureCardDesktop::screens() const
{
    std::vector<CaptureCardScreen> listed;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen) listed.push_back(screenOf(*screen));
    return listed;
}

std::optional<CaptureCardScreen> QtCaptureCardDesktop::primaryScreen() const
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screenOf(*screen);
    return std::nullopt;
}

QPointF QtCaptureCardDesktop::cursorPosition() const
{
    return QCursor::pos();
}

bool QtCaptureCardDesktop::hideForCapture()
{
    QtCaptureCardWindows& windows = *m_deps->windows;
    if (windows.hidden) return false;
    windows.hidden = true;
    std::erase_if(windows.made, [](const QPointer<QWidget>& window) { return window.isNull(); });
    bool shown = false;
    for (const QPointer<QWidget>& window : windows.made) {
        if (!window->isVisible()) continue;
        window->hide();
        windows.aside.push_back(window);
        shown = true;
    }
    return shown;
}

bool QtCaptureCardDesktop::isOffScreen() const
{
    // A window stops being exposed once the X server has unmapped it.
    return std::ranges::none_of(m_deps->windows->aside, [](const QPointer<QWidget>& window) {
        return window && window->windowHandle() && window->windowHandle()->isExposed();
    });
}

void QtCaptureCardDesktop::showAfterCapture()
{
    QtCaptureCardWindows& windows = *m_deps->windows;
    if (!windows.hidden) return;
    windows.hidden = false;
    for (const QPointer<QWidget>& window : std::exchange(windows.aside, {})) {
        if (!window) continue;
        window->show();
        window->raise();
    }
}

} // namespace tulvo
