#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tulvo {

class Localizer;

// The resident part of the application: a tray icon whose menu holds Quit. Without a system tray
// the application keeps running and tells why through `report`.
class TrayShell : public QObject {
    Q_OBJECT

public:
    using Reporter = std::function<void(const QString&)>;

    // Its texts come from `texts`.
    TrayShell(const Localizer& texts, bool trayAvailable, Reporter report, QObject* parent = nullptr);
    ~TrayShell() override;

    bool hasTrayIcon() const { return m_trayIcon != nullptr; }
    QMenu* menu() const { return m_menu.get(); }
    QAction* quitAction() const { return m_quitAction; }

    static QIcon appIcon();

Q_SIGNALS:
    void quitRequested();

private:
    std::unique_ptr<QMenu> m_menu;
    QAction* m_quitAction = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace tulvo
