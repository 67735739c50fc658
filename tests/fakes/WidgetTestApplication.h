#pragma once

// The one application object of the test program, for the tests that make widgets.

#include <QApplication>
#include <QIcon>
#include <QInputDevice>
#include <QOpenGLContext>

namespace tulvo::testing {

// Made on first use and kept for the life of the process.
inline QApplication* widgetApplication()
{
    if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance());
    // Qt's list of input devices must outlive the application, which deletes its devices at exit:
    // made first, it is destroyed last.
    (void)QInputDevice::devices();
    // So must the per-thread store of the current GL context, which windows the application still
    // deletes at exit (the screen widgets Qt makes when a window changes screens) ask for.
    (void)QOpenGLContext::currentContext();
    // So must Qt's cache of theme icons, which the application clears at exit: the file dialog's
    // icons come from the desktop's theme (on X11), and a cache made after the application would
    // be gone by then. An absolute name is looked up in it and read as a file, with no theme asked.
    (void)QIcon::fromTheme(QStringLiteral("/"));
    static int argc = 1;
    static char name[] = "tulvo_shared_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    // Dialogs under test are the program's own widgets, whatever the desktop offers instead.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return &app;
}

} // namespace tulvo::testing
