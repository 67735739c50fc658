#pragma once

#include "pasteboard/IngestState.h"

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
//
// The icon and its tooltip say whether copies reach the history: the application's icon and
// "recording", or the icon with a warning badge and why the history can't be saved.
class TrayShell : public QObject {
    Q_OBJECT

public:
    using Reporter = std::function<void(const QString&)>;

    // Its texts come from `texts`, which must outlive it.
    TrayShell(const Localizer& texts, bool trayAvailable, Reporter report, QObject* parent = nullptr);
    ~TrayShell() override;

    bool hasTrayIcon() const { return m_trayIcon != nullptr; }
    QMenu* menu() const { return m_menu.get(); }
    QAction* quitAction() const { return m_quitAction; }

    static QIcon appIcon();
    // The application's icon with a warning badge: copies are not being saved.
    static QIcon problemIcon();

    // Shows the state of the history in the icon and its tooltip. Main thread.
    void showIngestState(const IngestState& state);
    // What the icon shows now, with or without a tray.
    const IngestState& ingestState() const { return m_state; }
    const QString& toolTip() const { return m_toolTip; }
    bool showsProblem() const { return !m_state.isWritable(); }

    // The tooltip of a state: "<app>: recording copies" or "<app>: the history can't be saved:
    // <reason>".
    static QString toolTipText(const Localizer& texts, const IngestState& state);

Q_SIGNALS:
    void quitRequested();

private:
    const Localizer& m_texts;
    IngestState m_state;
    QString m_toolTip;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_quitAction = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace tulvo
