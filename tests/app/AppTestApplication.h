#pragma once

// The one application object of the app test program, made on first use. Every test that needs
// an event loop or widgets calls this first. Also: the check for the X tools the tests on a real
// display drive other clients with, and the reset of what the process shares between tests.

#include "pasteboard/OwnPasteboardLedger.h"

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
    static QApplication app(argc, argv);
    return app;
}

// The first of the X client tools that the end-to-end tests run (xclip, xdotool) that is not
// installed; none when all are.
inline std::optional<QString> missingX11Tool()
{
    for (const QString& tool : {QStringLiteral("xclip"), QStringLiteral("xdotool")})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
    return std::nullopt;
}

// Empties the process-wide ledger of the program's own clipboard writes, which the clipboard monitor
// of every test reads. It is keyed by change count, and each test's pasteboard counts from 0 again:
// a write an earlier test registered would hide a copy with the same count from this test's
// monitor. The ledger keeps its newest kCapacity entries, so as many placeholders (at counts no
// pasteboard reaches) push out every real entry, and then go themselves.
inline void forgetEarlierOwnWrites()
{
    OwnPasteboardLedger& ledger = OwnPasteboardLedger::shared();
    const int capacity = static_cast<int>(OwnPasteboardLedger::kCapacity);
    for (int placeholder = -1; placeholder >= -capacity; --placeholder)
        ledger.registerChange(placeholder, OwnPasteboardWrite::transient);
    for (int placeholder = -1; placeholder >= -capacity; --placeholder)
        ledger.forget(placeholder);
}

} // namespace tulvo::testing
