#include "TrayShell.h"

#include "localization/Localizer.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tulvo {

namespace {

// The language key of the reason of each cause.
QString refusalKey(StoreFailureCause cause)
{
    return QStringLiteral("history.refusal.") + rawName(cause);
}

} // namespace

TrayShell::TrayShell(const Localizer& texts, bool trayAvailable, Reporter report, QObject* parent)
    : QObject(parent), m_texts(texts), m_toolTip(toolTipText(texts, m_state)),
      m_menu(std::make_unique<QMenu>())
{
    m_quitAction = m_menu->addAction(texts.text(QStringLiteral("menu.quit")));
    connect(m_quitAction, &QAction::triggered, this, &TrayShell::quitRequested);

    if (!trayAvailable) {
        if (report) report(texts.text(QStringLiteral("app.noSystemTray")));
        return;
    }
    m_trayIcon = new QSystemTrayIcon(appIcon(), this);
    m_trayIcon->setToolTip(m_toolTip);
    m_trayIcon->setContextMenu(m_menu.get());
    m_trayIcon->show();
}

TrayShell::~TrayShell()
{
    if (m_trayIcon) m_trayIcon->setContextMenu(nullptr);
}

QIcon TrayShell::appIcon()
{
    return QIcon(QStringLiteral(":/icons/tulvo.png"));
}

QIcon TrayShell::problemIcon()
{
    // Drawn over the application's icon, so the tray keeps showing which application it is.
    constexpr int kSide = 64;
    constexpr int kBadge = 30;
    QPixmap pixmap = appIcon().pixmap(kSide, kSide);
    if (pixmap.isNull()) {
        pixmap = QPixmap(kSide, kSide);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kSide - kBadge, kSide - kBadge, kBadge, kBadge);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xD9, 0x30, 0x25));
    painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
    // An exclamation mark: a bar and a dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal middle = badge.center().x();
    painter.drawRoundedRect(QRectF(middle - 2.5, badge.top() + 6, 5, 12), 2, 2);
    painter.drawEllipse(QPointF(middle, badge.bottom() - 7), 2.8, 2.8);
    painter.end();
    return QIcon(pixmap);
}

void TrayShell::showIngestState(const IngestState& state)
{
    if (state == m_state) return;
    m_state = state;
    m_toolTip = toolTipText(m_texts, m_state);
    if (!m_trayIcon) return;
    m_trayIcon->setIcon(showsProblem() ? problemIcon() : appIcon());
    m_trayIcon->setToolTip(m_toolTip);
}

QString TrayShell::toolTipText(const Localizer& texts, const IngestState& state)
{
    if (!state.refusal) return texts.text(QStringLiteral("tray.tooltip.recording"));
    return texts.text(QStringLiteral("tray.tooltip.notSaved"), texts.text(refusalKey(*state.refusal)));
}

} // namespace tulvo
