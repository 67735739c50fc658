#include "TrayShell.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tulvo {

TrayShell::TrayShell(bool trayAvailable, Reporter report, QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_quitAction = m_menu->addAction(QStringLiteral("Quit Tulvo"));
    connect(m_quitAction, &QAction::triggered, this, &TrayShell::quitRequested);

    if (!trayAvailable) {
        if (report)
            report(QStringLiteral("Tulvo: no system tray is available; running without a tray icon."));
        return;
    }
    m_trayIcon = new QSystemTrayIcon(appIcon(), this);
    m_trayIcon->setToolTip(QStringLiteral("Tulvo"));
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

} // namespace tulvo
