#pragma once

// The one application object of the app test program, made on first use. Every test that needs
// an event loop or widgets calls this first. Also: the check for the X tools the tests on a real
// display drive other clients with, and the reset of what the process shares between tests.

#include <QApplication>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace tulvo::testing {

// It shows nothing on a screen: the tests on a real display come and go with their display, and the
// application object must not hold on to the one of the test that happens to make it.
inline QApplication& appTestApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tulvo_app_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process and never destroyed: a window shown once leaves input devices
    // that Qt cannot take down after main() has returned.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The first of the X client tools that the end-to-end tests run (xclip, xdotool) that is not
// installed; none when all are.
inline std::optional<QString> missingX11Tool()
{
    for (const QString& tool : {QStringLiteral("xclip"), QStringLiteral("xdotool")})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
    return std::nullopt;
}

} // namespace tulvo::testing
