#pragma once

// The panel's keyboard and click handling while it is shown: an application-wide event filter that
// sees every key press of this application first. It leaves text entry alone (an input method
// composing, inline editors, the preview's editor, dialogs, the standard editing keys in a text
// field, and every key while a menu or popup is open), asks the shortcut router what any other key means and
// carries the action out on the panel's view model: a command's key runs the panel's command of that
// shortcut in the command registry, when one is registered and enabled, and passes through otherwise. A click
// in the panel more than a few points beside an open inline editor commits that editor.
//
// Installed by PanelWindowController when the panel shows and removed when it hides.

#include "settings/Appearance.h"
#include "shell/PanelShortcutRouter.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace tulvo {

class ClipboardPanelViewModel;
class PanelWindow;

struct PanelKeyActions {
    // Whether the settings window has the keyboard; none: never.
    std::function<bool()> settingsIsKey;
    std::function<void(const QString&)> log;
};

class PanelKeyFilter final : public QObject {
    Q_OBJECT

public:
    // An inline editor commits on a click this far outside its frame.
    static constexpr double kEditorClickSlack = 6;

    PanelKeyFilter(ClipboardPanelViewModel& viewModel, PanelWindow& panel, PanelKeyActions actions);
    ~PanelKeyFilter() override;

    // Starts and stops watching the application's events.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // One key press; true when it was consumed (it then goes no further).
    bool handleKeyPress(QKeyEvent& event);
    // Whether an input method is composing text now.
    bool isComposing() const { return m_composing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool carryOut(const PanelShortcutAction& action, const PanelKeyPress& key);
    void handlePanelClick(const QMouseEvent& event);
    QWidget* focusedTextInput() const;

    ClipboardPanelViewModel& m_viewModel;
    QPointer<PanelWindow> m_panel;
    PanelKeyActions m_actions;
    bool m_installed = false;
    bool m_composing = false;
};

} // namespace tulvo
