#include "OwnerAuthentication.h"

#include <QCoreApplication>
#include <QProcess>

namespace tulvo {

namespace {

void runProcess(const QString& program, const QStringList& arguments,
                std::function<void(std::optional<int>)> done)
{
    auto* process = new QProcess();
    auto finish = std::make_shared<std::function<void(std::optional<int>)>>(std::move(done));
    QObject::connect(
        process, &QProcess::finished, process, [process, finish](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (*finish)
                std::exchange(*finish, {})(status == QProcess::NormalExit ? std::optional<int>(exitCode)
                                                                          : std::nullopt);
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish](QProcess::ProcessError error) {
                         // A crash is followed by finished(); a start failure is not.
                         if (error != QProcess::FailedToStart) return;
                         process->deleteLater();
                         if (*finish) std::exchange(*finish, {})(std::nullopt);
                     });
    process->start(program, arguments);
}

} // namespace

PolkitOwnerAuthentication::PolkitOwnerAuthentication(QString actionID, Runner runner)
    : m_actionID(std::move(actionID)), m_runner(runner ? std::move(runner) : Runner(runProcess))
{
}

void PolkitOwnerAuthentication::authenticate(const QString& reason, std::function<void(bool)> done)
{
    // The reason is shown by the action's own message; polkit agents do not take free text from
    // the asking program.
    Q_UNUSED(reason);
    const QStringList arguments{QStringLiteral("--action-id"), m_actionID, QStringLiteral("--process"),
                                QString::number(QCoreApplication::applicationPid()),
                                QStringLiteral("--allow-user-interaction")};
    m_runner(QStringLiteral("pkcheck"), arguments,
             [done = std::move(done)](std::optional<int> exitCode) { done(authorized(exitCode)); });
}

} // namespace tulvo
