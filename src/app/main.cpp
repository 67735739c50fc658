#include "app/CaptureServices.h"
#include "app/PasteServices.h"
#include "app/TrayShell.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // No organization name: the data folder is then $XDG_DATA_HOME/Tulvo, not Tulvo/Tulvo.
    QApplication::setApplicationName(QStringLiteral("Tulvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(tulvo::TrayShell::appIcon());

    const auto report = [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
    tulvo::TrayShell shell(QSystemTrayIcon::isSystemTrayAvailable(), report);
    QObject::connect(&shell, &tulvo::TrayShell::quitRequested, &app, &QApplication::quit);

    // Recording stops, and copies already read are stored, before the application object goes.
    tulvo::CaptureServices capture(report);
    tulvo::PasteServices paste(capture, report);
    return app.exec();
}
