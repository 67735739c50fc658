#include "shell/PanelWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

namespace tulvo {

namespace {

// The panel's background in the light and dark appearance.
const QColor kLightBackground(0xf6, 0xf6, 0xf7);
const QColor kDarkBackground(0x24, 0x24, 0x27);

} // namespace

PanelWindow::PanelWindow(PanelDisplayMode displayMode, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_displayMode(displayMode)
{
    setObjectName(QStringLiteral("TulvoPanel"));
    // Kept, hidden, between showings.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!isBar()) {
        m_grip = new QSizeGrip(this);
        m_grip->installEventFilter(this);
    }
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::setRootView(std::unique_ptr<QWidget> view)
{
    delete m_rootView;
    m_rootView = view.release();
    if (!m_rootView) return;
    m_rootView->setParent(this);
    layout()->addWidget(m_rootView);
    if (m_grip) m_grip->raise();
}

void PanelWindow::applyAppearance(bool dark)
{
    m_dark = dark;
    QPalette palette = this->palette();
    if (isBar()) {
        setAttribute(Qt::WA_TranslucentBackground, true);
        setAutoFillBackground(false);
        palette.setColor(QPalette::Window, Qt::transparent);
    } else {
        setAttribute(Qt::WA_TranslucentBackground, false);
        setAutoFillBackground(true);
        palette.setColor(QPalette::Window, dark ? kDarkBackground : kLightBackground);
    }
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    setPalette(palette);
}

bool PanelWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) Q_EMIT resignedKey();
    if (event->type() == QEvent::Hide) {
        m_exposed = false;
        closePopups();
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_exposed) {
        m_exposed = true;
        Q_EMIT exposed();
    }
    return handled;
}

void PanelWindow::closePopups()
{
    // A menu is a window of its own: hiding the panel leaves it on the screen, holding the
    // keyboard, unless it is closed with the panel.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || window->windowType() != Qt::Popup || !window->isVisible()) continue;
        for (const QWidget* owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == this) {
                window->close();
                break;
            }
        }
    }
}

void PanelWindow::mousePressEvent(QMouseEvent* event)
{
    // Window mode moves with its background.
    if (!isBar() && event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grip && event->type() == QEvent::MouseButtonRelease) Q_EMIT liveResizeEnded();
    return QWidget::eventFilter(watched, event);
}

void PanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_grip) {
        const QSize hint = m_grip->sizeHint();
        m_grip->setGeometry(width() - hint.width(), height() - hint.height(), hint.width(), hint.height());
        m_grip->raise();
    }
}

} // namespace tulvo
