#include "app/TrayShell.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tulvo"));
    QApplication::setOrganizationName(QStringLiteral("Tulvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(tulvo::TrayShell::appIcon());

    tulvo::TrayShell shell(QSystemTrayIcon::isSystemTrayAvailable(),
                           [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    QObject::connect(&shell, &tulvo::TrayShell::quitRequested, &app, &QApplication::quit);
    return app.exec();
}
