#pragma once

#include "pasteboard/IngestState.h"
#include "traymenu/StatusMenu.h"

#include "recordingsession/RecordingStatusItemStyle.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tulvo {

class CommandRegistry;
class Localizer;

// The resident part of the application: a tray icon and its menu. Without a system tray the
// application keeps running and tells why through `report`.
//
// The menu is drawn from StatusMenu entries; it holds Quit until the application gives it the
// first. Just before it opens, menuAboutToShow() lets the application hand it fresh entries; a
// chosen entry triggers its command in the registry (the first Quit asks through quitRequested), and
// so does a left click on the icon, which opens or closes the panel (activate()). Beside an entry
// shows its key combination in the Linux key names, as the settings write it.
//
// The icon and its tooltip say whether copies reach the history: the application's icon and
// "recording", the icon with a pause badge and how long the pause lasts, or the icon with a warning
// badge and why the history can't be saved (which outranks a pause).
class TrayShell : public QObject {
    Q_OBJECT

public:
    using Reporter = std::function<void(const QString&)>;

    // Its texts come from `texts` and its rows' commands from `commands`; both must outlive it.
    // `trayAvailable`: whether the desktop has a system tray, or unknown (none) until
    // setTrayAvailable() tells; what the icon is to show is kept meanwhile.
    TrayShell(const Localizer& texts, const CommandRegistry& commands, std::optional<bool> trayAvailable,
              Reporter report, QObject* parent = nullptr);
    ~TrayShell() override;

    bool hasTrayIcon() const { return m_trayIcon != nullptr; }
    // Whether the desktop has a system tray, once known: the icon appears, with what it shows now,
    // or the report says there is none. Only the first answer counts.
    void setTrayAvailable(bool available);
    QMenu* menu() const { return m_menu.get(); }
    QAction* quitAction() const { return m_quitAction; }

    static QIcon appIcon();
    // The application's icon with a warning badge: copies are not being saved.
    static QIcon problemIcon();
    // The application's icon with a pause badge: copies are not recorded for now.
    static QIcon pausedIcon();

    // The label of a key combination shown beside a menu entry ("Ctrl+Shift+V").
    static QString shortcutLabel(const GlobalHotkeyBinding& binding);
    // The left click on the icon: the panel opens or closes.
    void activate();

    // Replaces the menu's entries. Main thread; also from menuAboutToShow().
    void showMenu(const std::vector<StatusMenuEntry>& entries);
    // Shows a pause in the icon and tooltip: `summary` is its tooltip text; none: not paused.
    void showPauseState(const std::optional<QString>& summary);
    bool showsPause() const { return m_pauseSummary.has_value(); }

    // While a screen recording runs (`live`): a red dot, or an orange one while `paused`, with the
    // recorded time beside it (`elapsed` when told, else the time shown last), the time as the
    // tooltip, and a click on the icon stops the recording. Not live: the history's icon again.
    void showRecording(bool live, bool paused, std::optional<double> elapsed = std::nullopt);
    bool showsRecording() const { return !m_recording.imageOnly; }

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
    // The menu is about to open: the entries it is given now are the ones it shows.
    void menuAboutToShow();

private:
    void refreshIcon();
    void fillMenu(QMenu& menu, const std::vector<StatusMenuEntry>& entries);

    const Localizer& m_texts;
    const CommandRegistry& m_commands;
    Reporter m_report;
    bool m_availabilityKnown = false;
    IngestState m_state;
    std::optional<QString> m_pauseSummary;
    RecordingStatusItem m_recording;
    QString m_toolTip;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_quitAction = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace tulvo
