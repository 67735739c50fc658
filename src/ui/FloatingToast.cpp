#include "ui/FloatingToast.h"

#include "core/MainQueue.h"
#include "settings/SettingsService.h"
#include "ui/ButtonTransitions.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/PanelFont.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace tulvo {

namespace floating_toast_detail {

// The message on its dark rounded backing.
class ToastLabel final : public QLabel {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(30, 30, 30, 220));
            painter.drawRoundedRect(QRectF(rect()), FloatingToast::kCornerRadius,
                                    FloatingToast::kCornerRadius);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace floating_toast_detail

std::unique_ptr<FloatingToast> FloatingToast::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<FloatingToast>(resolved.need<std::shared_ptr<MainQueue>>(),
                                           resolved.need<SettingsService>());
}

FloatingToast::FloatingToast(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings)
    : m_mainQueue(std::move(mainQueue)), m_settings(settings)
{
}

FloatingToast::~FloatingToast() = default;

void FloatingToast::show(const QString& text, double seconds)
{
    if (!m_label) {
        m_label = std::make_unique<floating_toast_detail::ToastLabel>();
        // Never the keyboard, never a click: both stay with the application the user works in.
        m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Only the rounded backing is drawn; the window around its corners stays clear.
        m_label->setAttribute(Qt::WA_TranslucentBackground);
        m_label->setFocusPolicy(Qt::NoFocus);
        m_label->setWordWrap(false);
        m_label->setFont(panelFont(kFontPoints, QFont::Medium));
        m_label->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding,
                                    kVerticalPadding);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        m_label->setPalette(palette);
        m_fade = button_transitions::makeAnimation(
            m_label.get(), 0, [this](double opacity) { m_label->setWindowOpacity(opacity); });
        QObject::connect(m_fade, &QVariantAnimation::finished, m_label.get(), [this] { fadeEnded(); });
    }
    // The toast on screen goes at once, without fading.
    const int generation = ++m_generation;
    m_fadingOut = 0;
    m_fade->stop();
    m_label->hide();

    m_label->setText(text);
    // Its whole text on one line: adjustSize() would cut a window down to part of the screen.
    m_label->resize(m_label->sizeHint());
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    m_label->move(area.center().x() - m_label->width() / 2,
                  area.y() + area.height() - kBottomOffset - m_label->height());

    // The window exists before it is mapped, so it is marked before anything can list it.
    (void)m_label->winId();
    if (QWindow* window = m_label->windowHandle()) {
        CaptureChromeWindow::mark(*window);
        CaptureChromeWindow::applySharingType(*window, CaptureProcessVisibility::settledChromeSharingType(
                                                           m_settings.current<CaptureSharingSettings>()));
    }
    m_label->setWindowOpacity(0);
    m_label->show();
    fadeTo(1, kFadeInSeconds);

    m_mainQueue->after(seconds, m_lifetime, [this, generation] {
        if (generation != m_generation) return;
        m_fadingOut = generation;
        fadeTo(0, kFadeOutSeconds);
    });
}

void FloatingToast::fadeTo(double opacity, double seconds)
{
    m_fade->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    button_transitions::animateTo(m_fade, m_label->windowOpacity(), opacity);
}

void FloatingToast::fadeEnded()
{
    // Only the fade-out of the message still on screen takes it away.
    if (m_fadingOut == 0 || m_fadingOut != m_generation) return;
    m_fadingOut = 0;
    m_label->hide();
}

bool FloatingToast::dismiss()
{
    if (!m_label || !m_label->isVisible()) return false;
    // Its pending fade-out finds a newer generation and leaves the next message alone.
    ++m_generation;
    m_fadingOut = 0;
    m_fade->stop();
    m_label->hide();
    return true;
}

QString FloatingToast::visibleText() const
{
    return m_label && m_label->isVisible() ? m_label->text() : QString();
}

} // namespace tulvo
