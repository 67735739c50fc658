#pragma once

// The one application object of the test program, for the tests that make widgets.

#include <QApplication>
#include <QPointingDevice>

namespace tulvo::testing {

// Made on first use and kept for the life of the process.
inline QApplication* widgetApplication()
{
    if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance());
    static int argc = 1;
    static char name[] = "tulvo_shared_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    // Dialogs under test are the program's own widgets, whatever the desktop offers instead.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Without a display server Qt makes its mouse on the first synthetic click, as a child of the
    // application; it would be deleted after the list of devices is gone when the program exits.
    // Made now and kept unowned, it lives as long as that list.
    const_cast<QPointingDevice*>(QPointingDevice::primaryPointingDevice())->setParent(nullptr);
    return &app;
}

} // namespace tulvo::testing
