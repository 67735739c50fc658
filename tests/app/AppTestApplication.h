#pragma once

// The one application object of the app test program, made on first use. Every test that needs
// an event loop or widgets calls this first.

#include <QApplication>

namespace tulvo::testing {

inline QApplication& appTestApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "tulvo_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace tulvo::testing
