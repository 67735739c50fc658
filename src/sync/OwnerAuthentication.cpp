#include "OwnerAuthentication.h"

#include <QCoreApplication>
#include <QProcess>

namespace tulvo {

namespace {

void runProcess(const QString& program, const QStringList& arguments,
                std::function<void(PolkitOwnerAuthentication::Ended)> done)
{
    auto* process = new QProcess();
    auto finish = std::make_shared<std::function<void(PolkitOwnerAuthentication::Ended)>>(std::move(done));
    QObject::connect(
        process, &QProcess::finished, process, [process, finish](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            // pkcheck's diagnostics are a line or two; the bound keeps a runaway child harmless.
            constexpr qint64 kErrorBytes = 4096;
            QString errors = QString::fromUtf8(process->readAllStandardError().left(kErrorBytes));
            if (*finish)
                std::exchange(*finish, {})(
                    {status == QProcess::NormalExit ? std::optional<int>(exitCode) : std::nullopt,
                     std::move(errors)});
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish](QProcess::ProcessError error) {
                         // A crash is followed by finished(); a start failure is not.
                         if (error != QProcess::FailedToStart) return;
                         process->deleteLater();
                         if (*finish) std::exchange(*finish, {})({std::nullopt, {}});
                     });
    // The authorization details pkcheck prints are not needed.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
}

} // namespace

PolkitOwnerAuthentication::PolkitOwnerAuthentication(QString actionID, Runner runner)
    : m_actionID(std::move(actionID)), m_runner(runner ? std::move(runner) : Runner(runProcess))
{
}

void PolkitOwnerAuthentication::check(const QString& reason, std::function<void(OwnerCheck)> done)
{
    // The reason is shown by the action's own message; polkit agents do not take free text from
    // the asking program.
    Q_UNUSED(reason);
    const QStringList arguments{QStringLiteral("--action-id"), m_actionID, QStringLiteral("--process"),
                                QString::number(QCoreApplication::applicationPid()),
                                QStringLiteral("--allow-user-interaction")};
    m_runner(QStringLiteral("pkcheck"), arguments,
             [done = std::move(done)](const Ended& ended) { done(outcome(ended)); });
}

OwnerCheck PolkitOwnerAuthentication::outcome(const Ended& ended)
{
    if (!ended.exitCode) return OwnerCheck::noChecker;
    switch (*ended.exitCode) {
    case 0: return OwnerCheck::confirmed;
    case 1:
    case 3: return OwnerCheck::refused;
    case 2: return OwnerCheck::noAgent;
    default: break;
    }
    // polkitd's own error for an action it has no policy for.
    if (ended.errorOutput.contains(QStringLiteral("is not registered"))) return OwnerCheck::unknownAction;
    return OwnerCheck::noAuthority;
}

} // namespace tulvo
