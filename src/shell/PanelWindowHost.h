#pragma once

// Main thread.

#include "shell/PanelPlacement.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace tulvo {

class ClipboardPanelViewModel;

// What the window asks of the one who runs it: the panel's content, the desktop's look, what happens
// around an opening and a hiding, quitting and the log. Declared here, answered by the panel's module.
class PanelWindowHost {
public:
    virtual ~PanelWindowHost() = default;
    // The panel's content over the view model.
    virtual std::unique_ptr<QWidget> makeRootView(ClipboardPanelViewModel& model) = 0;
    // Whether the desktop is dark now (for the system appearance).
    virtual bool systemIsDark() const = 0;
    // The panel opens, the paste target is known and it is not shown yet: the clipboard is polled
    // once, a sync run may start.
    virtual void panelWillOpen() = 0;
    // The panel is hidden and the paste target not re-activated yet.
    virtual void panelDidOrderOut() {}
    // Quits the application (Ctrl+Q in the panel).
    virtual void quit() = 0;
    // Whether the settings window (or a window above it) has the keyboard.
    virtual bool settingsHaveKeyboard() const = 0;
    // A line of the launch log while the window is made.
    virtual void breadcrumb(const QString& line) = 0;
    // The panel's log lines (opening, key handling).
    virtual void log(const QString& line) = 0;
    // The screens and the pointer; none: Qt's.
    virtual std::optional<ScreenLayout> screens() const { return std::nullopt; }
};

} // namespace tulvo
