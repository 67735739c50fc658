#include "TrayShell.h"

#include "localization/Localizer.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tulvo {

TrayShell::TrayShell(const Localizer& texts, bool trayAvailable, Reporter report, QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_quitAction = m_menu->addAction(texts.text(QStringLiteral("menu.quit")));
    connect(m_quitAction, &QAction::triggered, this, &TrayShell::quitRequested);

    if (!trayAvailable) {
        if (report) report(texts.text(QStringLiteral("app.noSystemTray")));
        return;
    }
    m_trayIcon = new QSystemTrayIcon(appIcon(), this);
    m_trayIcon->setToolTip(texts.text(QStringLiteral("tray.tooltip")));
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
