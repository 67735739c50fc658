// Asks polkit, as the export does, whether the owner of this process confirms exporting the
// history, and prints how the check ended. It waits for a line on standard input first, so the
// test can register its authentication agent for this process before the question comes.

#include "sync/OwnerAuthentication.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) return 2;

    tulvo::PolkitOwnerAuthentication owner(
        QString::fromLatin1(tulvo::PolkitOwnerAuthentication::kExportHistoryAction));
    QTimer::singleShot(0, &app, [&] {
        owner.check(QStringLiteral("export"), [](tulvo::OwnerCheck answer) {
            using tulvo::OwnerCheck;
            const char* name = "?";
            switch (answer) {
            case OwnerCheck::confirmed: name = "confirmed"; break;
            case OwnerCheck::refused: name = "refused"; break;
            case OwnerCheck::noChecker: name = "noChecker"; break;
            case OwnerCheck::noAuthority: name = "noAuthority"; break;
            case OwnerCheck::unknownAction: name = "unknownAction"; break;
            case OwnerCheck::noAgent: name = "noAgent"; break;
            }
            std::printf("%s\n", name);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return app.exec();
}
