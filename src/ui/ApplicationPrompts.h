#pragma once

// What the application asks of the desktop and the person in front of it directly: whether the
// desktop shows a system tray, the alert that the application cannot start, and the custom pause's
// duration. The desktop's answers come from Qt (DesktopPrompts); tests answer by hand.
//
// Main thread.

#include <QString>

#include <optional>

namespace tulvo {

class Localizer;

class ApplicationPrompts {
public:
    virtual ~ApplicationPrompts() = default;

    // Whether the desktop shows a system tray. The first ask costs Qt trips to the session bus.
    virtual bool trayAvailable() = 0;
    // Tells that the application cannot start, and why, and returns once it has been read.
    virtual void alertFatal(const QString& title, const QString& message, const QString& details) = 0;
    // The typed duration of a custom pause, asked in `texts`; none when the user cancelled.
    virtual std::optional<QString> askPauseMinutes(const Localizer& texts) = 0;

protected:
    ApplicationPrompts() = default;
    ApplicationPrompts(const ApplicationPrompts&) = default;
    ApplicationPrompts& operator=(const ApplicationPrompts&) = default;
};

// The desktop's own: the system tray as Qt finds it (when `lookForTray`; else there is none), a
// critical message box and an input dialog.
class DesktopPrompts final : public ApplicationPrompts {
public:
    explicit DesktopPrompts(bool lookForTray) : m_lookForTray(lookForTray) {}

    bool trayAvailable() override;
    void alertFatal(const QString& title, const QString& message, const QString& details) override;
    std::optional<QString> askPauseMinutes(const Localizer& texts) override;

private:
    const bool m_lookForTray;
};

} // namespace tulvo
