#include "app/FloatingToast.h"

#include "core/MainQueue.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace tulvo {

namespace {

// Distance of the toast from the bottom of the screen's available area.
constexpr int kBottomMargin = 96;

} // namespace

FloatingToast::FloatingToast(std::shared_ptr<MainQueue> mainQueue) : m_mainQueue(std::move(mainQueue)) {}

FloatingToast::~FloatingToast() = default;

void FloatingToast::show(const QString& text, double seconds)
{
    if (!m_label) {
        m_label = std::make_unique<QLabel>();
        m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus);
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
        m_label->setMargin(12);
        m_label->setStyleSheet(QStringLiteral(
            "QLabel { background: rgba(30, 30, 30, 220); color: white; border-radius: 10px; }"));
    }
    m_label->setText(text);
    m_label->adjustSize();
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())
                              ? QGuiApplication::screenAt(QCursor::pos())
                              : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_label->move(area.center().x() - m_label->width() / 2,
                      area.bottom() - kBottomMargin - m_label->height());
    }
    m_label->show();
    const int generation = ++m_generation;
    m_mainQueue->after(seconds, m_lifetime, [this, generation] {
        if (generation == m_generation && m_label) m_label->hide();
    });
}

QString FloatingToast::visibleText() const
{
    return m_label && m_label->isVisible() ? m_label->text() : QString();
}

} // namespace tulvo
