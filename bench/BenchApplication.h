#pragma once

// The Qt application object a benchmark program needs, made on first use on the offscreen platform.
// It is never destroyed: the process ends with it. Destroying it from a static's destructor at exit
// runs after Qt's own globals (the input devices) are gone, and crashes.

#include <QGuiApplication>

namespace tulvo::bench {

// `setUp` runs once, right after the application is made (fonts to register, for one).
template <typename Application = QGuiApplication>
Application& application(const char* programName, void (*setUp)() = nullptr)
{
    static Application* made = [programName, setUp] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray name(programName);
        static char* argv[] = {name.data(), nullptr};
        auto* application = new Application(argc, argv);
        if (setUp) setUp();
        return application;
    }();
    return *made;
}

} // namespace tulvo::bench
