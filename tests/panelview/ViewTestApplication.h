#pragma once

// The one application object of the panel view tests.

#include <QApplication>

namespace tulvo::testing {

// Made on first use and never destroyed: the input devices that shown windows register go with Qt's
// own statics, before a static application object would.
inline QApplication* viewTestApplication()
{
    static int argc = 1;
    static char name[] = "tulvo_panelview_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QCoreApplication::instance()
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return app;
}

} // namespace tulvo::testing
