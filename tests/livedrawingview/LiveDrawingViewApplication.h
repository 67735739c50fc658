#pragma once

// The one application object of a test program of live drawing windows, on a private X server of its
// own (Xvfb, 24-bit, no window manager and no compositing manager), so the windows under test are
// real X windows whose stacking, shapes and input can be checked. The server lives as long as the
// process.

#include "fakes/XvfbSession.h"

#include <QApplication>
#include <QInputDevice>
#include <QOpenGLContext>
#include <QString>

#include <optional>

namespace tulvo::livedrawingview_testing {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 800;

// The application of the program called `program` (a name that outlives it); null with the reason
// when the server cannot be started.
inline QApplication* xvfbApplication(char* program, QString* failure = nullptr)
{
    static std::optional<QString> failed;
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    if (!failed) {
        auto server = startXvfb({QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                30.0);
        if (!server) {
            failed = server.error();
        } else {
            qputenv("DISPLAY", server->display.toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
            (void)QInputDevice::devices();
            (void)QOpenGLContext::currentContext();
            static int argc = 1;
            static char* argv[] = {program, nullptr};
            static QApplication app(argc, argv);
            return &app;
        }
    }
    if (failure) *failure = *failed;
    return nullptr;
}

} // namespace tulvo::livedrawingview_testing
